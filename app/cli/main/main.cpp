/*
 * Entry point of velkari-upload. It parses the arguments and refuses a service address override
 * before any command that talks to the service. It then dispatches to the command functions, whose
 * return value becomes the exit status.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/commands.h"
#include "app/cli/options.h"
#include "platform/console.h"
#include "platform/service_location.h"
#include "ui/logic/account_messages.h"

int main(int argc, char** argv) {
    plat::PrepareConsoleOutput();
    const std::vector<std::string> args = plat::CommandLineArguments(argc, argv);
    std::string error;
    // On a parse error, the one-line reason and a pointer to --help are printed, and the exit is
    // kExitUsage.
    const auto command = cli::ParseCommandLine(args, error);
    if (!command) {
        std::cerr << "velkari-upload: " << error << "\nTry 'velkari-upload --help'.\n";
        return cli::kExitUsage;
    }
    // The sign-in sends the password: an address that is not https:// is never used.
    const bool talksToTheService =
        command->kind == cli::Command::Kind::Login || command->kind == cli::Command::Kind::Send;
    // Help, version and logout still run with a refused override, since they send nothing.
    if (const auto refused = plat::RefusedServiceUrlOverride(); refused && talksToTheService) {
        std::cerr << uilogic::ServiceUrlRefusedText(*refused) << "\n";
        return cli::kExitUsage;
    }
    const plat::SettingsStore settings;
    switch (command->kind) {
        case cli::Command::Kind::Help:
            std::cout << cli::HelpText();
            return cli::kExitOk;
        case cli::Command::Kind::Version:
            std::cout << cli::VersionText();
            return cli::kExitOk;
        case cli::Command::Kind::Logout:
            return cli::RunLogout(settings);
        case cli::Command::Kind::Login:
            return cli::RunLogin(command->login, settings);
        case cli::Command::Kind::Send:
            // Only send gets the Ctrl-C handler.
            cli::InstallInterruptHandler();
            return cli::RunSend(command->send, settings);
    }
    // Reached only if kind holds a value outside the enumerators.
    return cli::kExitUsage;
}
