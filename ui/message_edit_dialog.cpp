/*
 * The transfer dialog collects recipients, subject, message, options and files, then sends them as
 * one upload. The file list lives in m_list and is mirrored into m_files and m_totalSize after
 * every change. OnInitDialog rebuilds the list from m_files without limit checks, while drops go
 * through AddChecked. On Upload, DoDataExchange reads the fields, MakeRequest turns them into a
 * TransferRequest, and SendTransfer runs each request in a modal progress dialog. The outcome
 * decides whether the dialog stays open, closes with IDCANCEL, or shows the finish window and
 * closes with IDOK.
 */
#include "ui/message_edit_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDropEvent>
#include <QLineEdit>
#include <QListWidget>

#include "platform/service_location.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/dropped_files.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/logic/size_text.h"
#include "ui/logic/text_limits.h"
#include "ui/logic/upload_sequence.h"
#include "ui/shell_hooks.h"
#include "ui/text_limit.h"
#include "ui/upload_finish_dialog.h"

CMessageEditDialog::CMessageEditDialog(const plat::SettingsStore& settings, QWidget* parent)
    : CDialogBase(res::IDD_TRANSFER, parent), m_settings(settings) {
    // The four recipient rows are reached by adding 0 to 3 to the first row's ids, so each row's
    // name ids and address ids must be consecutive.
    for (int i = 0; i < 4; ++i) {
        ui::SetTextLimit(GetDlgItem(res::IDC_RECIPIENT_NAME1 + i), uilogic::kRecipientNameBytes);
        ui::SetTextLimit(GetDlgItem(res::IDC_RECIPIENT_ADDR1 + i), uilogic::kRecipientAddressBytes);
    }
    ui::SetTextLimit(GetDlgItem(res::IDC_SUBJECT), uilogic::kSubjectBytes);
    ui::SetTextLimit(GetDlgItem(res::IDC_MESSAGE), uilogic::kMessageBytes);

    connect(Item<QAbstractButton>(res::IDC_DOWNLOAD_PW_CHECK), &QAbstractButton::clicked, this,
            [this] { OnClickedPasswordCheck(); });
    connect(Item<ui::CStaticText>(res::IDC_EXPLANATION), &ui::CStaticText::clicked, this,
            [this] { OnClickedExplanation(); });

    // Files are dropped onto the list's viewport, which the list view would otherwise only let
    // take its own items.
    auto* list = Item<QListWidget>(res::IDC_FILE_LIST);
    list->viewport()->setAcceptDrops(true);
    list->viewport()->installEventFilter(this);
}

bool CMessageEditDialog::OnInitDialog() {
    // The account is read again each time the dialog opens, so a change in the settings shows up
    // the next time it runs.
    m_accountMail = m_settings.MailAddress();
    m_accessToken = m_settings.AccessToken();
    m_totalSize = 0;
    SetWindowText(LoadAppString(IDS_TRANSFER_TITLE));

    // Cleared before the rebuild, so a second opening does not list m_files twice.
    m_list = {};
    Item<QListWidget>(res::IDC_FILE_LIST)->clear();
    for (const auto& path : m_files) {
        AddListLine(m_list.Add(path));
    }
    m_totalSize = m_list.totalSize();
    UpdateTotalSizeText();

    SetDlgItemLabelImage(res::IDC_LABEL_RECIPIENTS, res::LABEL_RECIPIENTS);
    SetDlgItemLabelImage(res::IDC_LABEL_PASSWORD, res::LABEL_PASSWORD);
    SetDlgItemLabelImage(res::IDC_LABEL_FILES, res::LABEL_FILES);
    SetDlgItemLabelImage(res::IDC_LABEL_SUBJECT, res::LABEL_SUBJECT);
    SetDlgItemLabelImage(res::IDC_LABEL_MESSAGE, res::LABEL_MESSAGE);

    // Disabled until the password check box is ticked; OnClickedPasswordCheck keeps the field and
    // the box in step.
    GetDlgItem(res::IDC_DOWNLOAD_PW)->setEnabled(false);
    SetDlgItemText(res::IDC_STORE_IN_MYFOLDER, LoadAppString(IDS_STORE_IN_MYFOLDER));
    Item<QCheckBox>(res::IDC_STORE_IN_MYFOLDER)->setChecked(true);
    SetDlgItemText(res::IDC_DELETE_AFTER, LoadAppString(IDS_DELETE_AFTER));
    Item<QCheckBox>(res::IDC_DELETE_AFTER)->setChecked(false);
    GetDlgItem(res::IDC_DELETE_AFTER)->setVisible(true);
    SetDlgItemText(res::IDC_EXPLANATION, LoadAppString(IDS_EXPLANATION));
    SetDlgItemText(res::IDC_SIZE_LIMIT, LoadAppString(IDS_SIZE_LIMIT));
    return true;
}

void CMessageEditDialog::AddListLine(const uilogic::UploadFileList::File& file) {
    Item<QListWidget>(res::IDC_FILE_LIST)->addItem(QString::fromStdString(file.entry));
}

void CMessageEditDialog::UpdateTotalSizeText() {
    SetDlgItemText(res::IDC_TOTAL_SIZE, uilogic::FormatTotalSizeText(m_totalSize));
}

void CMessageEditDialog::OnDropFiles(const std::vector<std::string>& paths) {
    // Remembered so that only the entries AddChecked appended are added to the widget below.
    const size_t before = m_list.files().size();
    if (const auto verdict = m_list.AddChecked(paths); !verdict.accepted()) {
        // AddChecked added nothing, so the widget, m_files and the total stay as they were.
        AppMessageBoxText(MB_ICONERROR, verdict.text);
        return;
    }
    for (size_t i = before; i < m_list.files().size(); ++i) {
        AddListLine(m_list.files()[i]);
    }
    m_files = m_list.paths();
    m_totalSize = m_list.totalSize();
    UpdateTotalSizeText();
}

bool CMessageEditDialog::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
            ui::AnswerFileDrag(static_cast<QDropEvent*>(event));
            // Returning true consumes the event, so the list view does not treat the drag as a
            // move of its own items.
            return true;
        case QEvent::Drop:
            if (const auto paths = ui::AnswerFileDrag(static_cast<QDropEvent*>(event));
                !paths.empty()) {
                OnDropFiles(paths);
            }
            return true;
        default:
            return CDialogBase::eventFilter(watched, event);
    }
}

void CMessageEditDialog::OnClickedPasswordCheck() {
    GetDlgItem(res::IDC_DOWNLOAD_PW)
        ->setEnabled(Item<QAbstractButton>(res::IDC_DOWNLOAD_PW_CHECK)->isChecked());
}

void CMessageEditDialog::OnClickedExplanation() {
    ui::OpenUrl(plat::ServiceUrl(plat::kTopPage));
}

void CMessageEditDialog::DoDataExchange() {
    std::string* const addrs[] = {&m_recipientAddr1, &m_recipientAddr2, &m_recipientAddr3,
                                  &m_recipientAddr4};
    std::string* const names[] = {&m_recipientName1, &m_recipientName2, &m_recipientName3,
                                  &m_recipientName4};
    // Each row's address and name are read from consecutive ids, as in the constructor.
    for (int i = 0; i < 4; ++i) {
        *addrs[i] = GetDlgItemText(res::IDC_RECIPIENT_ADDR1 + i);
        *names[i] = GetDlgItemText(res::IDC_RECIPIENT_NAME1 + i);
    }
    m_subject = GetDlgItemText(res::IDC_SUBJECT);
    m_message = GetDlgItemText(res::IDC_MESSAGE);
    m_storeInMyFolder = Item<QAbstractButton>(res::IDC_STORE_IN_MYFOLDER)->isChecked() ? 1 : 0;
}

uilogic::TransferRequest CMessageEditDialog::MakeRequest() const {
    uilogic::TransferRequest request;
    request.accountMail = m_accountMail;
    request.accessToken = m_accessToken;
    request.recipients = {{m_recipientName1, m_recipientAddr1},
                          {m_recipientName2, m_recipientAddr2},
                          {m_recipientName3, m_recipientAddr3},
                          {m_recipientName4, m_recipientAddr4}};
    request.subject = m_subject;
    request.message = m_message;
    request.storeInMyFolder = m_storeInMyFolder != 0;
    request.removeAfterUpload = Item<QAbstractButton>(res::IDC_DELETE_AFTER)->isChecked();
    request.setDownloadPassword = Item<QAbstractButton>(res::IDC_DOWNLOAD_PW_CHECK)->isChecked();
    request.downloadPassword = GetDlgItemText(res::IDC_DOWNLOAD_PW);
    request.files = m_files;
    return request;
}

void CMessageEditDialog::OnClickedUpload() {
    DoDataExchange();
    // Read again at the moment of sending, so the upload uses the account as it is stored now, not
    // as it was when the dialog opened.
    m_accountMail = m_settings.MailAddress();
    m_accessToken = m_settings.AccessToken();
    const uilogic::TransferRequest request = MakeRequest();

    // A fresh progress dialog (and client) for every attempt; a repeated attempt sends all again.
    CFileuploadProgressDiag progress(m_settings, this);
    progress.m_hold = m_progressHold;
    const auto outcome = uilogic::SendTransfer(request, *progress.m_client, [&progress] {
        // Any result of the progress dialog other than IDOK counts as stopped, so closing the
        // progress window ends the sequence at that request.
        return progress.exec() == IDOK ? uilogic::RunResult::Accepted : uilogic::RunResult::Stopped;
    });
    // Validation failed: nothing was sent, and the dialog stays open for corrections.
    if (outcome.messageId != 0) {
        AppMessageBox(MB_ICONERROR, outcome.messageId);
        return;
    }
    if (!outcome.sequence.completed) {
        if (!outcome.partlySentText.empty()) {
            // The recipients have the files: the dialog closes, so that Upload cannot send
            // them a second time.
            AppMessageBoxText(MB_ICONEXCLAMATION, outcome.partlySentText);
            EndDialog(IDCANCEL);
        }
        return;  // the progress dialog has told the user; everything stays as it is
    }
    // Only a complete run reaches here. The finish window shows the data SendTransfer filled, and
    // then the dialog closes with IDOK.
    CFileuploadFinishDiag finish(this);
    finish.SetFinishData(outcome.finish);
    finish.exec();
    EndDialog(IDOK);
}
