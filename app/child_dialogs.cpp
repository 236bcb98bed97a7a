/*
 * Wraps each window the main window opens in one call. Each call builds its dialog on the stack,
 * runs it modally with DoModal and lets it be destroyed when the run returns. The transfer dialog
 * is handed its file list before it runs, and the file picker returns whatever ui::AskOpenFiles
 * returns.
 */
#include "app/child_dialogs.h"

#include "app/about_box.h"
#include "res/strings.h"
#include "ui/message_edit_dialog.h"
#include "ui/shell_hooks.h"
#include "ui/user_auth_diag.h"

namespace app {

int RunAccountDialog(const plat::SettingsStore& settings, QWidget* parent) {
    CUserAuthDiag dialog(settings, parent);
    return dialog.DoModal();
}

void RunTransferDialog(const plat::SettingsStore& settings, const std::vector<std::string>& files,
                       QWidget* parent) {
    CMessageEditDialog dialog(settings, parent);
    dialog.m_files = files;
    dialog.DoModal();
}

void RunAboutBox(QWidget* parent) {
    CAboutDlg dialog(parent);
    dialog.DoModal();
}

std::optional<std::vector<std::string>> PickUploadFiles(QWidget* parent) {
    ui::FileDialogRequest request;
    request.parent = parent;
    request.title = LoadAppString(IDS_PICK_FILES_TITLE);
    // One entry, all files; "*.*" would leave out names without a dot here.
    request.filter = LoadAppString(IDS_FILTER_ALL_FILES);
    return ui::AskOpenFiles(request);
}

}  // namespace app
