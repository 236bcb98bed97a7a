#pragma once

#include <string>
#include <vector>

namespace app {

enum class StartupAction {
    ClearAccount,   // exactly "/Uninstall": clear the stored account and end
    Exit,           // any other single argument that names no file: end at once without a window
    RunMainWindow,  // no argument, two or more, or arguments naming files
};

struct StartupPlan {
    StartupAction action = StartupAction::RunMainWindow;
    // Handed to the main window as if dropped on it, once it shows. Either empty or every
    // argument in its order: when one of several names no file, the window's checks refuse
    // the lot naming that one, as they would a drop, rather than quietly sending the others.
    std::vector<std::string> files;
};

// `args` are the arguments after the program path, as the C runtime split them. "/Uninstall"
// alone keeps its meaning whatever the file system holds. Otherwise, when any argument names
// something in the file system other than a folder (as a file manager's "Open with" passes
// files), all arguments go to the main window; when none does, a single argument ends the
// program and two or more run the main window without files.
StartupPlan PlanStartup(const std::vector<std::string>& args);

}  // namespace app
