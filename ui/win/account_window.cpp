#include "ui/win/account_window.h"

#include "platform/service_location.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/request_run.h"
#include "ui/win/auth_progress_window.h"
#include "ui/win/images.h"
#include "ui/win/message_box.h"
#include "ui/win/shell.h"
#include "ui/win/wide_text.h"

namespace winui {

AccountWindow::AccountWindow(const plat::SettingsStore& settings)
    : Dialog(res::IDD_ACCOUNT), m_settings(settings) {}

bool AccountWindow::OnInitDialog() {
    SetWindowTextW(hwnd(), Widen(LoadAppString(IDS_ACCOUNT_TITLE)).c_str());
    SetDlgItemTextW(hwnd(), res::IDC_NOTICE1, Widen(LoadAppString(IDS_NEED_ACCOUNT)).c_str());
    SetDlgItemTextW(hwnd(), res::IDC_NOTICE2, Widen(LoadAppString(IDS_OPEN_ACCOUNT_HERE)).c_str());
    m_banner = LoadImageBitmap(res::IDB_BANNER, WindowDpi(hwnd()));
    SendMessageW(Item(res::IDC_BANNER), STM_SETIMAGE, IMAGE_BITMAP,
                 reinterpret_cast<LPARAM>(m_banner.get()));
    // An account stored once keeps its mail address here; only the password can be typed.
    const std::string stored = m_settings.MailAddress();
    SetDlgItemTextW(hwnd(), res::IDC_MAIL_ADDR, Widen(stored).c_str());
    EnableWindow(Item(res::IDC_MAIL_ADDR), stored.empty());
    // Typing starts in the first field left to fill, never on OK: keys typed at once would
    // otherwise press OK with both fields empty.
    SetFocus(Item(stored.empty() ? res::IDC_MAIL_ADDR : res::IDC_PASSWORD));
    return false;
}

void AccountWindow::OnCommand(int id, int code, HWND control) {
    switch (id) {
        case IDOK:
            OnOK();
            return;
        case res::IDC_OPEN_ACCOUNT:
            OpenUrl(plat::ServiceUrl(plat::kAccountOpeningPage));
            return;
        default:
            Dialog::OnCommand(id, code, control);
    }
}

std::string AccountWindow::ItemText(int id) const {
    HWND item = Item(id);
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
    return Narrow(text);
}

void AccountWindow::OnOK() {
    const std::string mail = ItemText(res::IDC_MAIL_ADDR);
    const std::string password = ItemText(res::IDC_PASSWORD);
    if (mail.empty() || password.empty()) {
        ShowAppMessage(hwnd(), MB_ICONERROR, IDS_ERR_NO_MAIL_OR_PASSWORD);
        return;
    }
    AuthProgressWindow progress;
    progress.client().m_strMailAddr = mail;
    progress.client().m_strPassword = password;
    progress.RunModal(hwnd());
    // The run ended on a final status, so the worker's results are complete.
    const uilogic::RunVerdict signIn =
        uilogic::InterpretSignIn(progress.run().FinalStatus(), progress.run().failureReason);
    if (signIn.result != uilogic::RunResult::Accepted) {
        ShowAppMessageText(hwnd(), signIn.boxType, signIn.message, signIn.detail);
        return;
    }
    // Never "set up" unless stored: the window stays open so that the user can mend what the
    // message names and press OK again.
    const uilogic::RunVerdict stored = uilogic::InterpretAccountStored(
        m_settings.StoreAccount(mail, progress.client().m_strAccessToken),
        m_settings.file().string());
    ShowAppMessageText(hwnd(), stored.boxType, stored.message);
    if (stored.result == uilogic::RunResult::Accepted) {
        End(IDOK);
    }
}

}  // namespace winui
