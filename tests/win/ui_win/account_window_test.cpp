// The account window and its sign-in progress window as real windows, against the stand-in
// over verified TLS: the sign-in runs on a worker thread while the windows stay live.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/service_location.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "tests/support/scoped_env.h"
#include "tests/win/support/standin_env.h"
#include "tests/win/ui_win/ui_win_fixture.h"
#include "tests/win/ui_win/window_shots.h"
#include "ui/win/account_window.h"
#include "ui/win/shell.h"
#include "ui/win/wide_text.h"

namespace {

using testwin::WindowTest;

// Every URL the windows would open is collected in `opened` instead; the previous hook is put back
// when the test ends, so later tests see the earlier behaviour.
class AccountWindowTest : public WindowTest {
protected:
    AccountWindowTest() {
        m_oldUrlHook =
            winui::SetOpenUrlHook([this](const std::string& url) { opened.push_back(url); });
    }
    ~AccountWindowTest() override { winui::SetOpenUrlHook(std::move(m_oldUrlHook)); }

    std::vector<std::string> opened;

private:
    winui::OpenUrlHook m_oldUrlHook;
};

// Widens the UTF-8 text, so the edit control gets the characters whatever the ANSI code page.
void SetItemText(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextW(dialog, id, winui::Widen(text).c_str());
}

// Skipped unless the environment names a server; the three cases run in order against it.
TEST_F(AccountWindowTest, SignsInOnAWorkerAndStoresTheAccountOnlyWhenAccepted) {
    VELK_REQUIRE_STANDIN(standin);
    testsupport::ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", standin.url);

    struct Case {
        const char* what;
        std::string mail;
        std::string password;
        INT_PTR result;
        unsigned message;  // the one message shown
        bool progressShown;
    };
    // Each case fixes the single message expected and whether the progress window appears: an
    // empty password is refused without it, while a wrong and a right password both go through the
    // sign-in.
    const Case cases[] = {
        {"no password", standin.mail, "", IDCANCEL, IDS_ERR_NO_MAIL_OR_PASSWORD, false},
        {"a wrong password", standin.mail, standin.password + "x", IDCANCEL,
         IDS_ERR_ACCOUNT_REJECTED, true},
        {"the account", standin.mail, standin.password, IDOK, IDS_ACCOUNT_DONE, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        // Every case starts with no stored account, so the final checks see only what this case
        // stored.
        ASSERT_TRUE(settings().ClearAccount());
        std::vector<int> shown;
        bool pressedOk = false;
        // Called once for each modal window with its template id; shown keeps them in order, so it
        // ends with one id or two.
        onModal = [&](HWND dialog, int templateId) {
            shown.push_back(templateId);
            if (templateId == res::IDD_AUTH_PROGRESS) {
                // The window thread is free while the worker signs in.
                EXPECT_EQ(TextOf(GetDlgItem(dialog, res::IDC_PROGRESS_TEXT)),
                          LoadAppString(IDS_AUTH_TALKING));
                // No picture here: a sign-in on this machine ends before the screen settles
                // (the template's picture is taken with the other templates').
                return;
            }
            // Anything other than the progress window must be the account window itself.
            ASSERT_EQ(templateId, res::IDD_ACCOUNT);
            EXPECT_EQ(TextOf(dialog), LoadAppString(IDS_ACCOUNT_TITLE));
            SetItemText(dialog, res::IDC_MAIL_ADDR, c.mail);
            SetItemText(dialog, res::IDC_PASSWORD, c.password);
            if (c.result == IDOK) {
                EXPECT_TRUE(testwin::SaveWindowPng(dialog, "account"));
            }
            // Sent, not posted, so the OK handling, and with it the progress window, starts inside
            // this call.
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            pressedOk = true;
            // A refusal leaves the window open to try again; the test closes it.
            if (c.result != IDOK) {
                // Only for the refused cases; without this Cancel, RunModal would not return.
                SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            }
        };
        winui::AccountWindow window(settings());
        EXPECT_EQ(window.RunModal(nullptr), c.result);
        EXPECT_TRUE(pressedOk);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front().text, LoadAppString(c.message));
        // Two for the wrong and the right password (account window, then progress), one for the
        // empty password.
        EXPECT_EQ(shown.size(), c.progressShown ? 2u : 1u);
        // Only an accepted sign-in leaves a mail address and a non-empty token; the refused cases
        // keep the cleared values.
        EXPECT_EQ(settings().MailAddress(), c.result == IDOK ? c.mail : "");
        EXPECT_EQ(!settings().AccessToken().empty(), c.result == IDOK);
    }
}

// With an account already stored, the mail field shows it disabled and focus is on the password;
// the open-account button only reaches the URL hook.
TEST_F(AccountWindowTest, KeepsAStoredMailAddressAndOpensTheAccountPage) {
    StoreAccount();
    std::string mail;
    bool mailEnabled = true;
    bool passwordFocused = false;
    onModal = [&](HWND dialog, int) {
        mail = TextOf(GetDlgItem(dialog, res::IDC_MAIL_ADDR));
        mailEnabled = IsWindowEnabled(GetDlgItem(dialog, res::IDC_MAIL_ADDR));
        passwordFocused = GetFocus() == GetDlgItem(dialog, res::IDC_PASSWORD);
        // A non-zero handle means a bitmap was set on the banner control.
        EXPECT_NE(SendMessageW(GetDlgItem(dialog, res::IDC_BANNER), STM_GETIMAGE, IMAGE_BITMAP, 0),
                  0);
        SendMessageW(GetDlgItem(dialog, res::IDC_OPEN_ACCOUNT), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    };
    winui::AccountWindow window(settings());
    EXPECT_EQ(window.RunModal(nullptr), IDCANCEL);
    EXPECT_EQ(mail, "user@example.jp");
    EXPECT_FALSE(mailEnabled);
    EXPECT_TRUE(passwordFocused);
    // Exactly one URL, the account-opening page as plat::ServiceUrl builds it.
    EXPECT_EQ(opened, std::vector<std::string>{plat::ServiceUrl(plat::kAccountOpeningPage)});
    EXPECT_TRUE(messages.empty());
}

}  // namespace
