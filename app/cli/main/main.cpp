#include <iostream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/options.h"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    const auto command = cli::ParseCommandLine(args, error);
    if (!command) {
        std::cerr << "velkari-upload: " << error << "\nTry 'velkari-upload --help'.\n";
        return cli::kExitUsage;
    }
    const plat::SettingsStore settings;
    switch (command->kind) {
        case cli::Command::Kind::Help:
            std::cout << cli::HelpText();
            return cli::kExitOk;
        case cli::Command::Kind::Logout:
            return cli::RunLogout(settings);
        case cli::Command::Kind::Login:
            return cli::RunLogin(command->login, settings);
        case cli::Command::Kind::Send:
            cli::InstallInterruptHandler();
            return cli::RunSend(command->send, settings);
    }
    return cli::kExitUsage;
}
