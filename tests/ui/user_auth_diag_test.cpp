// The account dialog and the authentication progress dialog against the stand-in service.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QProgressBar>

#include "platform/service_location.h"
#include "platform/settings.h"
#include "res/resource_ids.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/logic/account_messages.h"
#include "ui/user_auth_diag.h"
#include "ui/user_auth_progress_diag.h"

namespace {

using uitest::Message;
using uitest::ShownMessage;

constexpr const char* kMail = "user@example.jp";
// Submitted as the correct password; the service in these tests refuses other passwords, such as
// "wrong".
constexpr const char* kPassword = "secret";

// Each test gets a fresh service, temporary folder, settings file, message recorder and account
// dialog. Members are built in declaration order, so m_settings exists before m_dialog takes it.
class AccountDialog : public ::testing::Test {
protected:
    // Runs before every test body, so whatever exportEnv publishes is in place before the dialog
    // first talks to the service.
    void SetUp() override { m_standin.exportEnv(); }

    QLineEdit* Edit(int id) { return ui::FindControl<QLineEdit>(&m_dialog, id); }

    // The error box expected when an accepted account cannot be written; its text holds the
    // settings file's full path, which lies in this test's temporary folder.
    ShownMessage NotSavedMessage() const {
        return {MB_ICONERROR, uilogic::AccountNotSavedText(m_settings.file().string())};
    }

    // Types into the dialog's edits and presses OK; returns when OK's handler is done.
    void Submit(const std::string& mail, const std::string& password) {
        // A disabled mail edit holds the stored address and is left alone, so the stored address
        // is what gets sent; callers may then pass an empty mail.
        if (Edit(res::IDC_MAIL_ADDR)->isEnabled()) {
            Edit(res::IDC_MAIL_ADDR)->clear();
            uitest::TypeText(Edit(res::IDC_MAIL_ADDR), mail);
        }
        // Clearing first makes a second Submit replace the earlier attempt instead of appending to
        // it.
        Edit(res::IDC_PASSWORD)->clear();
        uitest::TypeText(Edit(res::IDC_PASSWORD), password);
        uitest::Click(&m_dialog, res::IDC_OK);
    }

    testsupport::Standin m_standin;
    testsupport::TempDir m_dir;
    // The file lives in the temporary folder and need not exist yet; several tests check that a
    // failure never creates it.
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
    // Collects the message boxes shown during the test, in order, for comparison through shown().
    ui::MessageRecorder m_messages;
    CUserAuthDiag m_dialog{m_settings};
};

TEST_F(AccountDialog, OpensWithItsTextsAndEmptyEnabledFields) {
    m_dialog.open();
    EXPECT_EQ(m_dialog.windowTitle().toStdString(), "アカウントの設定");
    EXPECT_EQ(m_dialog.GetDlgItemText(res::IDC_NOTICE1), LoadAppString(IDS_NEED_ACCOUNT));
    EXPECT_EQ(m_dialog.GetDlgItemText(res::IDC_NOTICE2), LoadAppString(IDS_OPEN_ACCOUNT_HERE));
    // With nothing stored, both fields start empty and editable.
    for (int id : {res::IDC_MAIL_ADDR, res::IDC_PASSWORD}) {
        EXPECT_TRUE(Edit(id)->text().isEmpty());
        EXPECT_TRUE(Edit(id)->isEnabled());
    }
    EXPECT_EQ(Edit(res::IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    uitest::ExpectTextsFit(&m_dialog);
    uitest::SaveScreenshot(&m_dialog, "account_dialog");
}

TEST_F(AccountDialog, EmptyFieldsAreRefusedWithoutAsking) {
    // Each case leaves at least one field empty.
    const std::pair<const char*, const char*> cases[] = {{"", ""}, {kMail, ""}, {"", kPassword}};
    m_dialog.open();
    for (const auto& [mail, password] : cases) {
        Submit(mail, password);
    }
    EXPECT_EQ(m_messages.shown(),
              std::vector<ShownMessage>(3, Message(MB_ICONERROR, IDS_ERR_NO_MAIL_OR_PASSWORD)));
    EXPECT_TRUE(m_dialog.isVisible());
    // Each case gets its own error box, and an auth count of zero shows that none reached the
    // service.
    EXPECT_EQ(m_standin.authCount(), 0);
}

TEST_F(AccountDialog, WrongPasswordIsReportedAndTheTypedTextStays) {
    m_dialog.open();
    Submit(kMail, "wrong");
    EXPECT_EQ(m_messages.shown(),
              std::vector{Message(MB_ICONEXCLAMATION, IDS_ERR_ACCOUNT_REJECTED)});
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(Edit(res::IDC_MAIL_ADDR)->text().toStdString(), kMail);
    EXPECT_EQ(Edit(res::IDC_PASSWORD)->text().toStdString(), "wrong");
    // A rejected account leaves no settings file behind.
    EXPECT_FALSE(std::filesystem::exists(m_settings.file()));

    // And the user may try again at once.
    Submit(kMail, kPassword);
    // The same dialog accepts a retry; Submit clears the password first, so "wrong" does not
    // linger.
    EXPECT_EQ(m_dialog.result(), IDOK);
}

TEST_F(AccountDialog, UnreachableServiceIsReportedAsNoConnectionSayingWhy) {
    // With the service stopped, the connection is refused, and the detail line names the service's
    // host and port.
    m_standin.stop();
    m_dialog.open();
    Submit(kMail, kPassword);
    // Strips the scheme prefix from the service URL, leaving the host and port text that the
    // refusal sentence names.
    const std::string address = m_standin.url().substr(std::string("https://").size());
    const std::vector<ShownMessage> expected{{MB_ICONEXCLAMATION,
                                              LoadAppString(IDS_ERR_CANNOT_CONNECT),
                                              address + " への接続が拒否されました。"}};
    EXPECT_EQ(m_messages.shown(), expected);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(m_settings.file()));
}

// Accepted without a token that can be stored: the service failed, and nothing is stored.
TEST_F(AccountDialog, AcceptedWithoutAUsableTokenIsAServiceFailure) {
    m_dialog.open();
    // Three ways the service can accept the login yet hand back no token worth storing; each must
    // end like a connection failure.
    for (const char* fault : {"notoken", "emptytoken", "badtoken"}) {
        SCOPED_TRACE(fault);
        m_standin.setFault(fault, "auth");
        Submit(kMail, kPassword);
        // Stops this case if more than one box appeared; clear() below resets the recorder so each
        // fault is judged alone.
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown().back().type, MB_ICONEXCLAMATION);
        EXPECT_EQ(m_messages.shown().back().text, LoadAppString(IDS_ERR_CANNOT_CONNECT));
        m_messages.clear();
        EXPECT_TRUE(m_dialog.isVisible());
        EXPECT_FALSE(std::filesystem::exists(m_settings.file()));
    }
}

TEST_F(AccountDialog, AcceptedAccountIsStoredWithTheIssuedTokenBeforeTheConfirmation) {
    std::pair<std::string, std::string> storedWhenConfirmed;
    // Fires as the confirmation box appears, so the snapshot shows what the settings held at that
    // moment.
    m_messages.onShown = [&](const ShownMessage&) {
        storedWhenConfirmed = {m_settings.MailAddress(), m_settings.AccessToken()};
    };
    m_dialog.open();
    Submit(kMail, kPassword);

    EXPECT_EQ(m_messages.shown(), std::vector{Message(MB_ICONINFORMATION, IDS_ACCOUNT_DONE)});
    EXPECT_FALSE(m_dialog.isVisible());
    EXPECT_EQ(m_dialog.result(), IDOK);
    EXPECT_EQ(m_settings.MailAddress(), kMail);
    const std::string token = m_settings.AccessToken();
    EXPECT_FALSE(token.empty());
    // Equal values show the account was stored before the user was told.
    EXPECT_EQ(storedWhenConfirmed, std::make_pair(std::string(kMail), token));
    // The token is one the stand-in issued to this account.
    EXPECT_NE(testsupport::readFile(m_standin.dataDir() / "tokens.txt").find(token),
              std::string::npos);
    // The raw file holds the same values under the common section, read directly instead of
    // through the accessors.
    EXPECT_EQ(m_settings.Read("common", "mailadrs"), kMail);
    EXPECT_EQ(m_settings.Read("common", "axstok"), token);
}

// An accepted account that cannot be stored is not "set up": the message names the file, the
// dialog stays open with what was typed, and OK works once the cause is gone. Which failures
// to store there are is the settings store's (tests/settings); one of them shows the window's
// part.
TEST_F(AccountDialog, DanglingSymbolicLinkAtTheSettingsPathIsReportedAndTheDialogStaysOpen) {
    const auto target = m_dir / "elsewhere.ini";  // a link that leads nowhere is never written
    // A symbolic link to a file that does not exist sits where the settings file goes; the store
    // must not write through it.
    std::filesystem::create_symlink(target, m_settings.file());
    m_dialog.open();
    Submit(kMail, kPassword);

    EXPECT_EQ(m_messages.shown(), std::vector{NotSavedMessage()});
    // Besides matching the expected box, the text must contain the settings path itself.
    EXPECT_NE(m_messages.shown().front().text.find(m_settings.file().string()), std::string::npos);
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_EQ(Edit(res::IDC_MAIL_ADDR)->text().toStdString(), kMail);
    EXPECT_EQ(Edit(res::IDC_PASSWORD)->text().toStdString(), kPassword);
    EXPECT_TRUE(std::filesystem::is_symlink(m_settings.file()));
    // Neither the link nor its target was written.
    EXPECT_FALSE(std::filesystem::exists(target));

    // Removing the link clears the cause; clicking OK reuses the fields still filled from the
    // failed try.
    std::filesystem::remove(m_settings.file());
    uitest::Click(&m_dialog, res::IDC_OK);
    EXPECT_EQ(m_messages.shown().back(), Message(MB_ICONINFORMATION, IDS_ACCOUNT_DONE));
    EXPECT_EQ(m_dialog.result(), IDOK);
    EXPECT_EQ(m_settings.MailAddress(), kMail);
}

TEST_F(AccountDialog, StoredAddressIsShownDisabledAndOnlyThePasswordIsAsked) {
    // Longer than the edit's limit: shown and sent whole all the same.
    const std::string stored =
        "stored.address.that.is.longer.than.sixty.four.bytes@mail.example.jp";
    // A stored account puts the dialog in its returning mode, with the address shown and locked.
    m_settings.StoreAccount(stored, "old-token");
    m_dialog.open();
    EXPECT_EQ(Edit(res::IDC_MAIL_ADDR)->text().toStdString(), stored);
    EXPECT_FALSE(Edit(res::IDC_MAIL_ADDR)->isEnabled());
    uitest::SaveScreenshot(&m_dialog, "account_dialog_stored_address");

    // The mail edit is disabled, so only the empty password counts, and one box results.
    Submit("", "");
    EXPECT_EQ(m_messages.shown(), std::vector{Message(MB_ICONERROR, IDS_ERR_NO_MAIL_OR_PASSWORD)});
    // The stored address is the one sent: the stand-in has no such account.
    Submit("", kPassword);
    EXPECT_EQ(m_messages.shown().back(), Message(MB_ICONEXCLAMATION, IDS_ERR_ACCOUNT_REJECTED));
    // The rejected attempt must not overwrite the token stored before.
    EXPECT_EQ(m_settings.AccessToken(), "old-token");
}

// The window opens with the keys in its first field left to fill, so that text typed at once
// lands there and not on OK (which would refuse the empty fields). Also on a second run.
TEST_F(AccountDialog, OpensWithTheFocusInTheFirstFieldToFill) {
    // Each case pairs what is stored before opening with the edit that should then hold the focus.
    const struct {
        const char* stored;
        int focused;
    } cases[] = {{"", res::IDC_MAIL_ADDR}, {kMail, res::IDC_PASSWORD}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // An empty string means nothing is stored; the second case stores an account, and it stays
        // for that case's runs.
        if (*c.stored) {
            m_settings.StoreAccount(c.stored, "token");
        }
        // Opening twice checks that the focus is placed on every open, not only the first.
        for (int run = 0; run < 2; ++run) {
            m_dialog.open();
            // The focus widget is only meaningful once the window is active, so the check waits
            // for that first.
            ASSERT_TRUE(uitest::WaitUntil([&] { return m_dialog.isActiveWindow(); }, 10000));
            EXPECT_EQ(QApplication::focusWidget(), Edit(c.focused));
            QTest::keyClicks(QApplication::focusWidget(), "typed");
            EXPECT_EQ(Edit(c.focused)->text(), "typed");
            // Closing with IDCANCEL and clearing the typed text leaves the dialog ready for the
            // next open, with no message shown.
            m_dialog.done(IDCANCEL);
            Edit(c.focused)->clear();
        }
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(AccountDialog, FieldsTakeAtMost64Bytes) {
    m_dialog.open();
    // Seventy one-byte characters are cut to 64.
    uitest::TypeText(Edit(res::IDC_MAIL_ADDR), QString(70, 'm'));
    uitest::TypeText(Edit(res::IDC_PASSWORD), QString(40, QChar(0x30D1)));  // パ
    EXPECT_EQ(Edit(res::IDC_MAIL_ADDR)->text().size(), 64);
    // The field keeps 32 of the 40 characters, so each counts as two bytes against the 64-byte
    // limit.
    EXPECT_EQ(Edit(res::IDC_PASSWORD)->text().size(), 32);
}

TEST_F(AccountDialog, AccountOpeningPageOpensWithoutClosingTheDialog) {
    uitest::UrlRecorder urls;
    m_dialog.open();
    uitest::Click(&m_dialog, res::IDC_OPEN_ACCOUNT);
    // The page opened is the fixture's service URL with a fixed path appended.
    EXPECT_EQ(urls.urls(), std::vector{m_standin.url() + "/id/"});
    // ServiceUrl for the account-opening page must give that same address.
    EXPECT_EQ(urls.urls(), std::vector{plat::ServiceUrl(plat::kAccountOpeningPage)});
    EXPECT_TRUE(m_dialog.isVisible());
    EXPECT_TRUE(m_messages.shown().empty());
}

// The progress dialog alone: it ends only through its timer, whatever the keys say.
TEST(AuthProgressDialog, EndsOnlyOnTheFinalStatusAndIgnoresEscEnterAndCloseBox) {
    testsupport::Standin standin;
    standin.exportEnv();
    // The stall setting keeps the authentication unanswered, so the dialog is still waiting while
    // the keys are tried.
    standin.setFault("stall", "auth");
    ui::MessageRecorder messages;

    CUserAuthProgressDiag dialog;
    dialog.m_client->m_strMailAddr = kMail;
    dialog.m_client->m_strPassword = kPassword;
    dialog.open();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Velkariアカウント認証中...");
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_PROGRESS_TEXT), "Velkariサーバと通信中です...");
    EXPECT_TRUE(dialog.IsTimerRunning(CUserAuthProgressDiag::TIMER_AUTH));
    uitest::ExpectTextsFit(&dialog);
    uitest::SaveScreenshot(&dialog, "auth_progress_dialog");

    // Escape, Return, close() and reject() are each tried in turn; none may end the dialog while
    // the run is unfinished.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    dialog.close();
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());

    // Clearing the setting lets authentication complete; the timer then sees the final status and
    // closes with IDOK.
    standin.setFault("", "auth");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), IDOK);
    EXPECT_EQ(dialog.m_run->status, CServiceClient::CS_AUTH_OK);
    EXPECT_FALSE(dialog.m_client->m_strAccessToken.empty());
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_PROGRESS_TEXT), "アカウントの確認完了");
    // The timer stops once the final status is read.
    EXPECT_FALSE(dialog.IsTimerRunning(CUserAuthProgressDiag::TIMER_AUTH));
    EXPECT_TRUE(messages.shown().empty());
}

// Every outcome but an accepted account ends the run with IDCANCEL, after the same closing text.
TEST(AuthProgressDialog, EveryOtherOutcomeEndsWithCancel) {
    testsupport::Standin standin;
    standin.exportEnv();
    ui::MessageRecorder messages;
    // Each case pairs a service setting and password with the status the run must end in; an
    // answer that cannot be read ends as CS_NONE.
    const struct {
        const char* fault;
        const char* password;
        int status;
    } cases[] = {
        {"", "wrong", CServiceClient::CS_AUTH_ERROR},
        {"500", kPassword, CServiceClient::CS_SERVER_ERROR},
        {"garbage", kPassword, CServiceClient::CS_NONE},
        {"drop", kPassword, CServiceClient::CS_COMM_ERROR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        standin.setFault(c.fault, "auth");
        // A fresh dialog per case, so no status or timer carries over.
        CUserAuthProgressDiag dialog;
        dialog.m_client->m_strMailAddr = kMail;
        dialog.m_client->m_strPassword = c.password;
        dialog.open();
        ASSERT_TRUE(uitest::WaitUntil([&] { return !dialog.isVisible(); }));
        EXPECT_EQ(dialog.m_run->status, c.status);
        EXPECT_EQ(dialog.result(), IDCANCEL);
        // Failures show the same closing text as success does.
        EXPECT_EQ(dialog.GetDlgItemText(res::IDC_PROGRESS_TEXT), "アカウントの確認完了");
    }
    EXPECT_TRUE(messages.shown().empty());
}

}  // namespace
