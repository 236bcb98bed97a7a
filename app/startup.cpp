#include "app/startup.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace app {

namespace {

// Followed through links: a broken link is as good as a mistyped name.
bool NamesFile(const std::string& arg) {
    if (arg.empty()) {
        return false;
    }
    std::error_code ec;
    const auto status = std::filesystem::status(arg, ec);
    return !ec && std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

}  // namespace

StartupPlan PlanStartup(const std::vector<std::string>& args) {
    if (args.size() == 1 && args.front() == "/Uninstall") {
        return {StartupAction::ClearAccount, {}};
    }
    if (std::any_of(args.begin(), args.end(), NamesFile)) {
        return {StartupAction::RunMainWindow, args};
    }
    return {args.size() == 1 ? StartupAction::Exit : StartupAction::RunMainWindow, {}};
}

}  // namespace app
