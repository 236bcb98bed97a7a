#include "ui/user_auth_diag.h"

#include <QAbstractButton>
#include <QLineEdit>

#include "platform/service_location.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/request_run.h"
#include "ui/message_box.h"
#include "ui/shell_hooks.h"
#include "ui/text_limit.h"
#include "ui/user_auth_progress_diag.h"

CUserAuthDiag::CUserAuthDiag(const plat::SettingsStore& settings, QWidget* parent)
    : CDialogBase(res::IDD_ACCOUNT, parent), m_settings(settings) {
    ui::SetTextLimit(GetDlgItem(res::IDC_MAIL_ADDR), kTextLimit);
    ui::SetTextLimit(GetDlgItem(res::IDC_PASSWORD), kTextLimit);
    connect(Item<QAbstractButton>(res::IDC_OPEN_ACCOUNT), &QAbstractButton::clicked, this,
            [this] { OnBnClickedOpenAccount(); });
}

bool CUserAuthDiag::OnInitDialog() {
    SetDlgItemText(res::IDC_MAIL_ADDR, m_strMailAddr);
    SetDlgItemText(res::IDC_PASSWORD, m_strPassword);
    SetWindowText(LoadAppString(IDS_ACCOUNT_TITLE));
    SetDlgItemText(res::IDC_NOTICE1, LoadAppString(IDS_NEED_ACCOUNT));
    SetDlgItemText(res::IDC_NOTICE2, LoadAppString(IDS_OPEN_ACCOUNT_HERE));
    // An account stored once keeps its mail address here; only the password can be typed.
    const std::string stored = m_settings.MailAddress();
    SetDlgItemText(res::IDC_MAIL_ADDR, stored);
    GetDlgItem(res::IDC_MAIL_ADDR)->setEnabled(stored.empty());
    // Typing starts in the first field left to fill, never on OK: keys typed at once would
    // otherwise press OK with both fields empty.
    GotoDlgCtrl(stored.empty() ? res::IDC_MAIL_ADDR : res::IDC_PASSWORD);
    return false;
}

void CUserAuthDiag::ReadControls() {
    m_strMailAddr = GetDlgItemText(res::IDC_MAIL_ADDR);
    m_strPassword = GetDlgItemText(res::IDC_PASSWORD);
}

void CUserAuthDiag::OnOK() {
    ReadControls();
    if (m_strMailAddr.empty() || m_strPassword.empty()) {
        AppMessageBox(MB_ICONERROR, IDS_ERR_NO_MAIL_OR_PASSWORD);
        return;
    }
    CUserAuthProgressDiag progress(this);
    progress.m_client->m_strMailAddr = m_strMailAddr;
    progress.m_client->m_strPassword = m_strPassword;
    progress.exec();
    // The run ended on a final status, so the worker's results are complete.
    const uilogic::RunVerdict signIn =
        uilogic::InterpretSignIn(progress.m_run->FinalStatus(), progress.m_run->failureReason);
    if (signIn.result != uilogic::RunResult::Accepted) {
        AppMessageBoxText(signIn.boxType, signIn.message, signIn.detail);
        return;
    }
    // Never "set up" unless stored: the dialog stays open so that the user can mend the folder
    // the message names and press OK again.
    const uilogic::RunVerdict stored = uilogic::InterpretAccountStored(
        m_settings.StoreAccount(m_strMailAddr, progress.m_client->m_strAccessToken),
        m_settings.file().string());
    AppMessageBoxText(stored.boxType, stored.message);
    if (stored.result == uilogic::RunResult::Accepted) {
        EndDialog(IDOK);
    }
}

void CUserAuthDiag::OnBnClickedOpenAccount() {
    ui::OpenUrl(plat::ServiceUrl(plat::kAccountOpeningPage));
}
