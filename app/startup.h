#pragma once

#include <string>
#include <vector>

namespace app {

enum class StartupAction {
    ClearAccount,   // exactly "/Uninstall": clear the stored account and end
    Exit,           // any other single argument: end at once without a window
    RunMainWindow,  // no argument, or two or more
};

// `args` are the arguments after the program path, as the C runtime split them.
StartupAction ClassifyCommandLine(const std::vector<std::string>& args);

}  // namespace app
