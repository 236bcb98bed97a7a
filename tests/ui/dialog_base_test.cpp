// The dialog base: templates become windows in dialog units with controls found by id, text
// limits count code page 932 bytes, and each dialog decides what Enter, Esc and the close box do.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <set>

#include "platform/settings.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialog_base.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/logic/transfer_request.h"
#include "ui/shell_hooks.h"
#include "ui/text_limit.h"
#include "ui/upload_finish_dialog.h"
#include "ui/user_auth_diag.h"

namespace {

using uitest::Message;

TEST(DialogTemplates, EveryDialogBuildsWithItsControlsInsideIt) {
    const int expected[] = {res::IDD_ABOUTBOX,        res::IDD_MAIN,    res::IDD_TRANSFER,
                            res::IDD_UPLOAD_PROGRESS, res::IDD_ACCOUNT, res::IDD_AUTH_PROGRESS,
                            res::IDD_FINISH};
    for (int id : expected) {
        SCOPED_TRACE(id);
        const res::DialogTemplate* t = res::FindDialogTemplate(id);
        ASSERT_NE(t, nullptr);
        ui::CDialogBase dialog(id);
        const ui::DialogUnits& du = dialog.Units();
        EXPECT_EQ(dialog.size(), QSize(du.ToPixelsX(t->cx), du.ToPixelsY(t->cy)));

        std::set<int> ids;
        for (const res::ControlTemplate& c : t->controls) {
            EXPECT_LE(c.x + c.cx, t->cx) << c.id;
            EXPECT_LE(c.y + c.cy, t->cy) << c.id;
            if (c.id == res::IDC_STATIC) {
                continue;
            }
            EXPECT_TRUE(ids.insert(c.id).second) << "id used twice: " << c.id;
            QWidget* control = dialog.GetDlgItem(c.id);
            ASSERT_NE(control, nullptr) << c.id;
            EXPECT_EQ(control, ui::FindControl(&dialog, c.id));
            if (c.kind != res::ControlKind::Picture && c.kind != res::ControlKind::Icon) {
                EXPECT_EQ(control->geometry(), du.ToPixels(c.x, c.y, c.cx, c.cy)) << c.id;
            }
        }
        uitest::ExpectTextsFit(&dialog);
        dialog.SetWindowText(t->caption[0] ? t->caption : "(caption set at run time)");
        uitest::SaveScreenshot(&dialog, "template_" + std::to_string(id));
    }
    EXPECT_EQ(res::AllDialogTemplates().size(), std::size(expected));
}

TEST(DialogUnits, FollowTheFontSoLayoutsKeepTheirProportions) {
    const char* face = res::FindDialogTemplate(res::IDD_ACCOUNT)->fontFace;
    const ui::DialogUnits a = ui::DialogUnits::ForFont(QFont(face, 8));
    const ui::DialogUnits b = ui::DialogUnits::ForFont(QFont(face, 16));
    // Twice the font, about twice the window (the average width is rounded to whole pixels, as
    // the platform rounds it).
    EXPECT_NEAR(double(b.ToPixelsX(234)) / a.ToPixelsX(234), 2.0, 0.35);
    EXPECT_NEAR(double(b.ToPixelsY(210)) / a.ToPixelsY(210), 2.0, 0.35);
    // Neighbours stay neighbours: the right edge of one rectangle is the left edge of the next.
    const QRect left = a.ToPixels(3, 5, 7, 9);
    const QRect right = a.ToPixels(10, 5, 7, 9);
    EXPECT_EQ(left.x() + left.width(), right.x());
}

TEST(TextLimit, InsertionIsCutToWhatFitsAndDeletingIsAlwaysAllowed) {
    const struct {
        const char* before;
        const char* after;
        int limit;
        const char* kept;
        int cursor;
    } cases[] = {
        {"abc", "abcd", 4, "abcd", 4},          // fits
        {"abcd", "abcde", 4, "abcd", 4},        // typed past the limit: refused
        {"ab", "aあいb", 5, "aあb", 2},         // pasted in the middle: cut, whole characters
        {"ab", "aｱｲb", 4, "aｱｲb", 3},           // half-width katakana fit one byte each
        {"abcdef", "abcde", 4, "abcde", 5},     // over the limit already (set by the program):
                                                // deleting is allowed
        {"a", "a\xF0\x9F\x98\x80", 2, "a", 1},  // a surrogate pair is never split
    };
    for (const auto& c : cases) {
        int cursor = -1;
        const QString kept = ui::FitEditToLimit(QString::fromUtf8(c.before),
                                                QString::fromUtf8(c.after), c.limit, &cursor);
        EXPECT_EQ(kept.toStdString(), c.kept) << c.after;
        EXPECT_EQ(cursor, c.cursor) << c.after;
    }
}

TEST(TextLimit, EditsStopAtTheLimitWhenTypedInto) {
    QLineEdit line;
    ui::SetTextLimit(&line, 8);
    uitest::TypeText(&line, std::string("abcdefghij"));
    EXPECT_EQ(line.text(), "abcdefgh");
    line.clear();
    uitest::TypeText(&line, std::string("あいうえお"));
    EXPECT_EQ(line.text().toStdString(), "あいうえ");
    line.clear();
    uitest::TypeText(&line, std::string("ｱｲｳｴｵあかさ"));
    EXPECT_EQ(line.text().toStdString(), "ｱｲｳｴｵあ");
    // A paste in the middle is cut to what fits.
    line.setText("ab");
    line.setCursorPosition(1);
    line.insert(QString::fromStdString("0123456789"));
    EXPECT_EQ(line.text(), "a012345b");
    EXPECT_EQ(line.cursorPosition(), 7);

    QPlainTextEdit plain;
    ui::SetTextLimit(&plain, 6);
    uitest::TypeText(&plain, std::string("ab"));
    QTest::keyClick(&plain, Qt::Key_Return);
    uitest::TypeText(&plain, std::string("cdef"));
    EXPECT_EQ(plain.toPlainText(), "ab\ncd");  // the line break took two bytes
    ui::SetTextUnlimited(&plain, "0123456789");
    EXPECT_EQ(plain.toPlainText(), "0123456789");
}

class DialogKeys : public ::testing::Test {
protected:
    testsupport::TempDir m_dir;
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
    ui::MessageRecorder m_messages;
};

// A progress dialog of an unknown kind starts nothing and waits for Cancel: Enter must not end
// it, Esc and the close box end it at once with IDCANCEL and no message.
TEST_F(DialogKeys, UploadProgressEndsOnEscAndCloseBoxButNotOnEnter) {
    for (const char* way : {"esc", "close", "cancel"}) {
        SCOPED_TRACE(way);
        CFileuploadProgressDiag dialog(m_settings);
        dialog.m_client->m_nKind = 0;
        dialog.open();
        ASSERT_TRUE(dialog.isVisible());
        // Nothing was started: no timer runs and the template's caption stays.
        EXPECT_FALSE(dialog.IsTimerRunning(CFileuploadProgressDiag::TIMER_UPLOAD));
        EXPECT_FALSE(dialog.IsTimerRunning(CFileuploadProgressDiag::TIMER_UPLOAD_LOG));
        EXPECT_EQ(dialog.windowTitle().toStdString(), "ユーザ認証中...");
        QTest::keyClick(dialog.GetDlgItem(res::IDC_CANCEL), Qt::Key_Return);
        QTest::keyClick(&dialog, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(dialog.isVisible());

        if (std::string(way) == "esc") {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else if (std::string(way) == "close") {
            dialog.close();
        } else {
            uitest::Click(&dialog, res::IDC_CANCEL);
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_TRUE(dialog.m_run->CancelRequested());
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

TEST_F(DialogKeys, AccountDialogCancelsOnEscAndCloseBoxAndChecksOnEnter) {
    for (const char* way : {"esc", "close"}) {
        SCOPED_TRACE(way);
        CUserAuthDiag dialog(m_settings);
        dialog.open();
        QTest::keyClicks(dialog.GetDlgItem(res::IDC_MAIL_ADDR), "user@example.jp");
        if (std::string(way) == "esc") {
            QTest::keyClick(dialog.GetDlgItem(res::IDC_MAIL_ADDR), Qt::Key_Escape);
        } else {
            dialog.close();
        }
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDCANCEL);
    }
    EXPECT_FALSE(std::filesystem::exists(m_settings.file()));

    // Enter in an edit presses the default button: OK, which checks the fields first.
    CUserAuthDiag dialog(m_settings);
    dialog.open();
    QTest::keyClick(dialog.GetDlgItem(res::IDC_PASSWORD), Qt::Key_Return);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(m_messages.shown(), std::vector{Message(MB_ICONERROR, IDS_ERR_NO_MAIL_OR_PASSWORD)});
}

// Enter on a focused push button clicks that button, not the default one: saving the history
// keeps the finish window open, the account-opening button opens its page instead of checking
// the fields, and Cancel cancels.
TEST_F(DialogKeys, EnterOnAFocusedPushButtonClicksThatButton) {
    uitest::UrlRecorder urls;
    int saveAsked = 0;
    const auto previousSave = ui::SetSaveFileHook([&](const ui::FileDialogRequest&) {
        ++saveAsked;
        return std::optional<std::string>();
    });
    uilogic::FinishData data;
    data.historyText = "history";
    data.myFolderUsed = true;

    struct Case {
        const char* what;
        bool finish;  // the finish window, else the account window
        int button;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool staysOpen;
        int saves;
        size_t pages;
    };
    const Case cases[] = {
        {"save history", true, res::IDC_SAVE_HISTORY, Qt::Key_Return, Qt::NoModifier, true, 1, 0},
        {"my folder page", true, res::IDC_MYFOLDER_PAGE, Qt::Key_Enter, Qt::KeypadModifier, true, 0,
         1},
        {"close", true, res::IDC_OK, Qt::Key_Return, Qt::NoModifier, false, 0, 0},
        {"open an account", false, res::IDC_OPEN_ACCOUNT, Qt::Key_Return, Qt::NoModifier, true, 0,
         1},
        {"account cancel", false, res::IDC_CANCEL, Qt::Key_Enter, Qt::KeypadModifier, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        saveAsked = 0;
        const size_t pagesBefore = urls.urls().size();
        CFileuploadFinishDiag finish;
        finish.SetFinishData(data);
        CUserAuthDiag account(m_settings);
        ui::CDialogBase& dialog = c.finish ? static_cast<ui::CDialogBase&>(finish) : account;
        dialog.open();
        auto* button = dialog.Item<QPushButton>(c.button);
        ASSERT_NE(button, nullptr);
        button->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(dialog.focusWidget(), button);
        QTest::keyClick(button, c.key, c.modifiers);
        EXPECT_EQ(dialog.isVisible(), c.staysOpen);
        EXPECT_EQ(saveAsked, c.saves);
        EXPECT_EQ(urls.urls().size() - pagesBefore, c.pages);
        dialog.done(IDCANCEL);
    }
    EXPECT_TRUE(m_messages.shown().empty());
    ui::SetSaveFileHook(previousSave);
}

// Enter and Return do nothing in the upload progress window, even on its focused Cancel and
// even where the style makes a focused button take Return (as GNOME's does); Space on the focused
// Cancel still cancels.
TEST_F(DialogKeys, UploadProgressIgnoresEnterOnItsFocusedCancel) {
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } enters[] = {{Qt::Key_Return, Qt::NoModifier},
                  {Qt::Key_Enter, Qt::KeypadModifier},
                  {Qt::Key_Return, Qt::ShiftModifier}};
    for (const bool autoDefault : {false, true}) {
        SCOPED_TRACE(autoDefault ? "auto-default" : "plain");
        CFileuploadProgressDiag dialog(m_settings);
        dialog.m_client->m_nKind = 0;
        auto* cancel = dialog.Item<QPushButton>(res::IDC_CANCEL);
        cancel->setAutoDefault(autoDefault);
        dialog.open();
        ASSERT_EQ(dialog.focusWidget(), cancel);
        for (const auto& enter : enters) {
            QTest::keyClick(cancel, enter.key, enter.modifiers);
            QTest::keyClick(&dialog, enter.key, enter.modifiers);
        }
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.m_run->CancelRequested());

        QTest::keyClick(cancel, Qt::Key_Space);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), IDCANCEL);
        EXPECT_TRUE(dialog.m_run->CancelRequested());
    }
    EXPECT_TRUE(m_messages.shown().empty());
}

// When a nested window or a message box closes, the window under it is the active one again
// and its focused edit gets the keys, without a click.
TEST_F(DialogKeys, WindowUnderANestedOneIsActiveAgainWhenItCloses) {
    CUserAuthDiag under(m_settings);
    under.open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return under.isActiveWindow(); }, 10000));
    auto* mail = under.Item<QLineEdit>(res::IDC_MAIL_ADDR);
    mail->setFocus(Qt::TabFocusReason);
    auto typeIntoFocus = [](const char* text) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClicks(focused, text);
    };

    // A window opened over it, then a second one over that.
    CUserAuthDiag nested(m_settings, &under);
    nested.open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return nested.isActiveWindow(); }, 10000));
    ui::CDialogBase about(res::IDD_ABOUTBOX, &nested);
    about.open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return about.isActiveWindow(); }, 10000));
    about.done(IDOK);
    EXPECT_TRUE(uitest::WaitUntil([&] { return nested.isActiveWindow(); }, 10000));
    nested.done(IDCANCEL);
    EXPECT_TRUE(uitest::WaitUntil([&] { return under.isActiveWindow(); }, 10000));
    typeIntoFocus("ab");
    EXPECT_EQ(mail->text(), "ab");

    // A real message box, answered once it is up.
    const auto recorder = ui::SetMessageBoxHook({});
    uitest::AnswerNextModal<QMessageBox>(
        [](QMessageBox* box) { box->button(QMessageBox::Ok)->click(); });
    EXPECT_EQ(AppMessageBox(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG), IDOK);
    ui::SetMessageBoxHook(recorder);
    EXPECT_TRUE(uitest::WaitUntil([&] { return under.isActiveWindow(); }, 10000));
    typeIntoFocus("c");
    EXPECT_EQ(mail->text(), "abc");
    under.done(IDCANCEL);
}

}  // namespace
