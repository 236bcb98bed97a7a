/*
 * Fills the finish dialog from FinishData or its setters and shows the stored values when the
 * dialog starts. It handles its two buttons: one saves the history text into a file the user
 * picks, asking first when uilogic says the save would replace a file the user did not choose, and
 * the other opens the my-folder page.
 */
#include "ui/upload_finish_dialog.h"

#include <QAbstractButton>
#include <QListWidget>

#include "platform/service_location.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/history_file.h"
#include "ui/logic/transfer_request.h"
#include "ui/shell_hooks.h"

namespace {

void FillList(QListWidget* list, const std::vector<std::string>& entries) {
    // Cleared first, so the list shows exactly the stored entries.
    list->clear();
    for (const auto& entry : entries) {
        list->addItem(QString::fromStdString(entry));
    }
}

}  // namespace

CFileuploadFinishDiag::CFileuploadFinishDiag(QWidget* parent)
    : CDialogBase(res::IDD_FINISH, parent) {
    connect(Item<QAbstractButton>(res::IDC_SAVE_HISTORY), &QAbstractButton::clicked, this,
            [this] { OnClickedSaveHistory(); });
    connect(Item<QAbstractButton>(res::IDC_MYFOLDER_PAGE), &QAbstractButton::clicked, this,
            [this] { OnClickedMyFolderPage(); });
}

void CFileuploadFinishDiag::SetFinishData(const uilogic::FinishData& data) {
    SetDatesText(data.datesText);
    SetSubject(data.subject);
    SetMessage(data.message);
    // Entries are appended after any that were added through the setters earlier, not put in their
    // place.
    for (const auto& entry : data.recipientEntries) {
        AddRecipientEntry(entry);
    }
    for (const auto& entry : data.fileEntries) {
        AddFileEntry(entry);
    }
    SetHistoryText(data.historyText);
    SetHistoryFetched(data.historyFetched);
    m_bMyFolderUsed = data.myFolderUsed ? 1 : 0;
}

bool CFileuploadFinishDiag::OnInitDialog() {
    SetWindowText(LoadAppString(IDS_FINISH_TITLE));
    SetDlgItemText(res::IDC_FINISH_HEADLINE, LoadAppString(IDS_UPLOAD_DONE));
    SetDlgItemText(res::IDC_FINISH_DATES, m_datesText);
    SetDlgItemText(res::IDC_SUBJECT, m_subject);
    SetDlgItemText(res::IDC_MESSAGE, m_message);
    FillList(Item<QListWidget>(res::IDC_FINISH_FILES), m_fileEntries);
    FillList(Item<QListWidget>(res::IDC_FINISH_RECIPIENTS), m_recipientEntries);
    // The buttons are enabled from the stored flags here, so SetFinishData or the setters must run
    // before the dialog does.
    GetDlgItem(res::IDC_MYFOLDER_PAGE)->setEnabled(m_bMyFolderUsed != 0);
    GetDlgItem(res::IDC_SAVE_HISTORY)->setEnabled(m_bHistoryFetched);

    SetDlgItemLabelImage(res::IDC_FINISH_LABEL_RECIPIENTS, res::LABEL_RECIPIENTS);
    SetDlgItemLabelImage(res::IDC_FINISH_LABEL_FILES, res::LABEL_FILES);
    SetDlgItemLabelImage(res::IDC_FINISH_LABEL_SUBJECT, res::LABEL_SUBJECT);
    SetDlgItemLabelImage(res::IDC_FINISH_LABEL_MESSAGE, res::LABEL_MESSAGE);
    SetDlgItemLabelImage(res::IDC_FINISH_LABEL_DATES, res::LABEL_DATES);
    return true;
}

void CFileuploadFinishDiag::OnClickedSaveHistory() {
    // The braces fill FileDialogRequest in order: parent, the default title, the text-file filter,
    // and an empty folder so that the last-used or home folder applies.
    const auto chosen = ui::AskSaveFile({this, "", LoadAppString(IDS_FILTER_TEXT_FILES), ""});
    if (!chosen) {
        return;
    }
    if (uilogic::ReplacesUnchosenFile(*chosen)) {
        const std::string question =
            FormatAppString(IDS_ASK_REPLACE_FILE, uilogic::HistoryFilePath(*chosen));
        // Any answer but OK, including Cancel, abandons the save.
        if (AppMessageBoxText(MB_OKCANCEL_EXCLAMATION, question) != IDOK) {
            return;
        }
    }
    // A non-zero result from SaveHistory is the string id shown in the error box; zero means the
    // file was written.
    if (const unsigned failure = uilogic::SaveHistory(*chosen, m_historyText)) {
        AppMessageBox(MB_ICONERROR, failure);
    }
}

void CFileuploadFinishDiag::OnClickedMyFolderPage() {
    ui::OpenUrl(plat::ServiceUrl(plat::kMyFolderPage));
}
