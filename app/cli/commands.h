#pragma once

#include "app/cli/options.h"
#include "platform/settings.h"

namespace cli {

// Each command returns the process exit code (ExitCode). Messages go to standard error,
// results to standard output.
int RunLogin(const LoginOptions& options, const plat::SettingsStore& settings);
int RunLogout(const plat::SettingsStore& settings);
int RunSend(const SendOptions& options, const plat::SettingsStore& settings);

// Ctrl-C: the first one cancels the running request, a second one ends the process at once.
void InstallInterruptHandler();

}  // namespace cli
