#pragma once

#include "app/cli/options.h"
#include "platform/settings.h"

class CServiceClient;

namespace cli {

// Each command returns the process exit code (ExitCode). Messages go to standard error,
// results to standard output.
int RunLogin(const LoginOptions& options, const plat::SettingsStore& settings);
int RunLogout(const plat::SettingsStore& settings);
int RunSend(const SendOptions& options, const plat::SettingsStore& settings);
// The same on the caller's client, which carries every request of the send. A terminal has no
// bar to hold at 100: the client makes no pause once an upload's values are out.
int RunSend(const SendOptions& options, const plat::SettingsStore& settings,
            CServiceClient& client);

// Ctrl-C: the first one cancels the running request, a second one ends the process at once.
void InstallInterruptHandler();

}  // namespace cli
