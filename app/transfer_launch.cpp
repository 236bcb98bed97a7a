#include "app/child_dialogs.h"

// Placeholder until the transfer dialog lands.
namespace app {
void RunTransferDialog(const shell::SettingsStore&, const std::vector<std::string>&, QWidget*) {}
}  // namespace app
