/*
 * Opens the message edit dialog modally over parent, with the files set before it runs.
 */
#include "app/child_dialogs.h"
#include "ui/message_edit_dialog.h"

namespace app {

void RunTransferDialog(const shell::SettingsStore& settings, const std::vector<std::string>& files,
                       QWidget* parent) {
    CMessageEditDialog dialog(settings, parent);
    dialog.m_files = files;
    dialog.DoModal();
}

}  // namespace app
