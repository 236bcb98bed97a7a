#include "app/startup.h"

namespace app {

StartupAction ClassifyCommandLine(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return StartupAction::RunMainWindow;
    }
    return args.front() == "/Uninstall" ? StartupAction::ClearAccount : StartupAction::Exit;
}

}  // namespace app
