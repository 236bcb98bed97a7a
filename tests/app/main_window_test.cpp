// The main window with real widgets offscreen: file drops and picks with their limits, the
// first-run account setup, the about box and the Setting button. Message boxes and the file
// dialog are answered by their hooks; the transfer and account dialogs are the real ones.
#include "app/main_window.h"

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/about_box.h"
#include "app/tour/controls.h"
#include "app/tour/shots.h"
#include "app/tour/window_script.h"
#include "app/uploader_app.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "ui/message_edit_dialog.h"
#include "ui/message_recorder.h"
#include "ui/scripted_drop.h"
#include "ui/shell_hooks.h"
#include "ui/user_auth_diag.h"

using namespace std::chrono_literals;
using testsupport::TempDir;
using tour::WindowScript;

namespace {

QString screenshotDir() {
    return QString::fromUtf8(VELKARI_TEST_BUILD_DIR) + QStringLiteral("/screenshots");
}

std::string sparseFile(const TempDir& dir, const std::string& name, uint64_t size) {
    const auto path = dir.writeFile(name, "");
    std::filesystem::resize_file(path, size);
    return path.string();
}

std::vector<std::string> smallFiles(const TempDir& dir, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(sparseFile(dir, "file" + std::to_string(i) + ".bin", 100 + i));
    }
    return paths;
}

// Rejects a dialog from outside, once the current handler has returned.
void rejectLater(QWidget* w) {
    WindowScript::Later([d = QPointer<QDialog>(qobject_cast<QDialog*>(w))] {
        if (d) {
            d->reject();
        }
    });
}

// The paths a transfer dialog was given, after checking that it lists each of them.
std::vector<std::string> filesOf(QWidget* w) {
    const auto* dialog = qobject_cast<CMessageEditDialog*>(w);
    EXPECT_EQ(ui::FindControl<QListWidget>(w, res::IDC_FILE_LIST)->count(),
              static_cast<int>(dialog->m_files.size()));
    return dialog->m_files;
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override { settings.StoreAccount("user@example.jp", "token-1"); }

    // Runs `trigger` (a drop or a click) and returns the files of the transfer dialog it
    // opened, or nullopt when none opened. A drop is handled after it returns (`queued`): then
    // either the dialog or a message is awaited.
    std::optional<std::vector<std::string>> transferFiles(const std::function<void()>& trigger,
                                                          bool queued) {
        std::optional<std::vector<std::string>> listed;
        WindowScript script(10s);
        script.ThenWindow<CMessageEditDialog>("transfer dialog", [&](QWidget* w) {
            listed = filesOf(w);
            rejectLater(w);
        });
        script.Start();
        const size_t before = messages.shown().size();
        trigger();
        if (queued) {
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return script.Done() || messages.shown().size() > before; }, 20000));
        }
        // Let a transfer dialog's run unwind before the next drop.
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
        return listed;
    }

    // Hands `paths` to the window as a drop (answered as a copy) and returns the files the
    // transfer dialog was given, or nullopt when no transfer dialog opened.
    std::optional<std::vector<std::string>> drop(const std::vector<std::string>& paths) {
        return transferFiles(
            [&] {
                const ui::DropAnswer answer = ui::DropFiles(&window, paths);
                EXPECT_TRUE(answer.accepted);
                EXPECT_EQ(answer.action, Qt::CopyAction);
            },
            true);
    }

    std::vector<std::string> texts() const { return messages.texts(); }
    // True when every box shown so far had `type`.
    bool allOfType(int type) const {
        return std::all_of(messages.shown().begin(), messages.shown().end(),
                           [type](const auto& seen) { return seen.type == type; });
    }

    TempDir config;
    plat::SettingsStore settings{config / "velkariuploader.ini"};
    ui::MessageRecorder messages;
    CvelkariuploaderDlg window{settings};
};

}  // namespace

// Count and size limits of a drop, at their boundaries; the count is checked before any size.
// A folder is not taken at all: the drop is refused with a message naming it.
TEST_F(MainWindowTest, DropLimits) {
    TempDir files;
    const auto ten = smallFiles(files, 10);
    auto eleven = ten;
    eleven.push_back(sparseFile(files, "eleventh.bin", 1));
    const auto a = sparseFile(files, "a.bin", 300'000'000);
    const auto below = sparseFile(files, "below.bin", 224'287'999);
    const auto exact = sparseFile(files, "exact.bin", 224'288'000);
    std::filesystem::create_directory(files / "folder");
    sparseFile(files, "folder/inside.bin", 600'000'000);
    const std::string folder = (files / "folder").string();

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        bool opened;
        std::vector<std::string> messages;
    };
    const std::string tooMany = LoadAppString(IDS_ERR_TOO_MANY_FILES);
    const std::string tooLarge = LoadAppString(IDS_ERR_TOO_LARGE);
    const std::string notAFile =
        "「folder」はアップロードできません。通常のファイルではないか、読み込めません。";
    const Case cases[] = {
        {"10 files", ten, true, {}},
        {"11 files", eleven, false, {tooMany}},
        {"524,287,999 bytes", {a, below}, true, {}},
        {"524,288,000 bytes", {a, exact}, false, {tooLarge}},
        {"a folder is refused by its name", {a, below, folder}, false, {notAFile}},
    };
    for (const auto& c : cases) {
        messages.clear();
        // The transfer dialog gets the dropped paths whole and in their order.
        EXPECT_EQ(drop(c.paths), c.opened ? std::optional(c.paths) : std::nullopt) << c.what;
        EXPECT_EQ(texts(), c.messages) << c.what;
        EXPECT_TRUE(allOfType(MB_ICONERROR)) << c.what;
    }
}

// A drag's local files are taken and its web addresses left out, as a copy even when the
// source proposes a move; a drag without a local file, or whose source offers no copy, is
// refused and opens nothing.
TEST_F(MainWindowTest, DropTakesLocalFilesAsCopies) {
    TempDir files;
    const auto file = sparseFile(files, "report.pdf", 10);
    const QUrl web("https://example.jp/page");
    ui::DropAnswer answer;
    const auto listed = transferFiles(
        [&] {
            answer = ui::DropUrls(&window, {web, ui::FileUrl(file)},
                                  Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
        },
        true);
    EXPECT_EQ(listed, std::optional(std::vector{file}));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);

    EXPECT_FALSE(ui::DropUrls(&window, {web}).accepted);
    // A source that offers only a move is refused: the file stays where it is.
    EXPECT_FALSE(ui::DropUrls(&window, {ui::FileUrl(file)}, Qt::MoveAction).accepted);
    EXPECT_FALSE(QApplication::activeModalWidget());
    EXPECT_TRUE(texts().empty());
}

// Picking with the FILE button: several files through the file dialog, whole paths, the same
// limits; a cancelled dialog does nothing.
TEST_F(MainWindowTest, PickedFiles) {
    TempDir files;
    // A long path: picked paths are taken whole, whatever their length.
    std::filesystem::path deep = files.path();
    for (int i = 0; i < 6; ++i) {
        deep /= std::string(60, static_cast<char>('a' + i));
    }
    std::filesystem::create_directories(deep);
    const std::string longPath = (deep / "report.pdf").string();
    std::ofstream(longPath).put('x');
    ASSERT_GT(longPath.size(), 260u);

    std::optional<std::vector<std::string>> answer;
    std::vector<ui::FileDialogRequest> asked;
    const auto previous = ui::SetOpenFilesHook([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return answer;
    });

    // The click runs the whole transfer dialog; the script closes it.
    auto click = [&] {
        return transferFiles(
            [&] { ui::FindControl<QAbstractButton>(&window, res::IDC_FILE_BUTTON)->click(); },
            false);
    };

    answer = std::nullopt;
    EXPECT_EQ(click(), std::nullopt);
    EXPECT_TRUE(texts().empty());
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Velkariへアップロードするファイルを選択");
    EXPECT_EQ(asked[0].parent, &window);

    answer = smallFiles(files, 11);
    EXPECT_EQ(click(), std::nullopt);
    EXPECT_EQ(texts(), std::vector{LoadAppString(IDS_ERR_TOO_MANY_FILES)});

    messages.clear();
    answer = std::vector{sparseFile(files, "whole.bin", 524'288'000)};
    EXPECT_EQ(click(), std::nullopt);
    EXPECT_EQ(texts(), std::vector{LoadAppString(IDS_ERR_TOO_LARGE)});
    EXPECT_TRUE(allOfType(MB_ICONERROR));

    messages.clear();
    auto ten = smallFiles(files, 9);
    ten.push_back(longPath);
    answer = ten;
    EXPECT_EQ(click(), ten);
    EXPECT_TRUE(texts().empty());
    ui::SetOpenFilesHook(previous);
}

// Enter on the focused FILE button opens the file dialog, as a click does; it never ends the
// window, whether it reaches the button or the window itself.
TEST_F(MainWindowTest, EnterOnTheFileButtonOpensThePickerAndKeepsTheWindow) {
    int asked = 0;
    const auto previous = ui::SetOpenFilesHook([&](const ui::FileDialogRequest&) {
        ++asked;
        return std::optional<std::vector<std::string>>();
    });
    window.open();
    auto* file = ui::FindControl<QAbstractButton>(&window, res::IDC_FILE_BUTTON);
    ASSERT_EQ(window.focusWidget(), file);
    QTest::keyClick(file, Qt::Key_Return);
    QTest::keyClick(file, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(window.isVisible());

    // Nothing to press: Enter still leaves the window open.
    file->clearFocus();
    QTest::keyClick(&window, Qt::Key_Return);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(texts().empty());
    ui::SetOpenFilesHook(previous);
    window.done(IDCANCEL);
}

// A stored mail address with an empty token: no first-run setup, but drops and the FILE
// button are refused with 300 (and the file dialog is not shown).
TEST_F(MainWindowTest, MailWithoutTokenStartsButRefusesFiles) {
    settings.StoreAccount("user@example.jp", "");
    EXPECT_TRUE(window.SetUpAccountIfNeeded());
    EXPECT_TRUE(texts().empty());

    TempDir files;
    EXPECT_EQ(drop(smallFiles(files, 1)), std::nullopt);
    bool asked = false;
    const auto previous = ui::SetOpenFilesHook([&](const ui::FileDialogRequest&) {
        asked = true;
        return std::optional<std::vector<std::string>>();
    });
    ui::FindControl<QAbstractButton>(&window, res::IDC_FILE_BUTTON)->click();
    ui::SetOpenFilesHook(previous);
    EXPECT_FALSE(asked);
    const std::string noAccount = LoadAppString(IDS_ERR_NO_ACCOUNT);
    EXPECT_EQ(texts(), (std::vector{noAccount, noAccount}));
    EXPECT_TRUE(allOfType(MB_ICONERROR));
}

// First run: 505 answered Cancel ends the program; OK and then Cancel in the account dialog
// ends it too. The store is left as it was.
TEST_F(MainWindowTest, FirstRunDeclined) {
    settings.StoreAccount("", "");
    messages.Answer(IDCANCEL);
    EXPECT_FALSE(window.SetUpAccountIfNeeded());
    EXPECT_EQ(texts(), std::vector{LoadAppString(IDS_FIRST_RUN)});
    EXPECT_TRUE(allOfType(MB_OKCANCEL_INFORMATION));

    messages.clear();
    WindowScript script(10s);
    bool mailEditEnabled = false;
    script.ThenWindow<CUserAuthDiag>("account dialog", [&](QWidget* w) {
        mailEditEnabled = ui::FindControl<QWidget>(w, res::IDC_MAIL_ADDR)->isEnabled();
        tour::Shots(screenshotDir()).Take(w, "first-run-account-dialog");
        rejectLater(w);
    });
    script.Start();
    EXPECT_FALSE(window.SetUpAccountIfNeeded());
    EXPECT_TRUE(script.Done()) << script.Failure().toStdString();
    EXPECT_TRUE(mailEditEnabled);
    EXPECT_EQ(texts(), std::vector{LoadAppString(IDS_FIRST_RUN)});
    EXPECT_EQ(settings.MailAddress(), "");
    EXPECT_FALSE(window.isVisible());
}

// The runner ends the program with status 0 without ever showing the main window.
TEST(MainWindowRunner, DeclinedFirstRunEndsWithStatusZero) {
    TempDir config;
    const std::filesystem::path file = config / "velkariuploader.ini";
    ui::MessageRecorder messages;
    messages.Answer(IDCANCEL);
    CvelkariuploaderApp app{plat::SettingsStore(file)};
    EXPECT_EQ(app.RunMainWindow(), 0);
    EXPECT_EQ(messages.texts(), std::vector{LoadAppString(IDS_FIRST_RUN)});
    EXPECT_EQ(plat::SettingsStore(file).MailAddress(), "");
}

// The context menu offers the about box (string 101); the about box closes with OK. The hidden
// Setting button runs the account dialog and the window carries on.
TEST_F(MainWindowTest, AboutBoxAndSettingButton) {
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("VelkariUP"));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    auto* file = ui::FindControl<QAbstractButton>(&window, res::IDC_FILE_BUTTON);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isVisible());
    EXPECT_FALSE(file->icon().isNull());
    EXPECT_EQ(file->accessibleName(), QStringLiteral("FILE"));

    QString offered;
    QString aboutTitle;
    QStringList aboutTexts;
    QString aboutButton;
    WindowScript script(10s);
    script.Then(
        "context menu", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); },
        [&](QWidget* w) {
            auto* menu = static_cast<QMenu*>(w);
            ASSERT_EQ(menu->actions().size(), 1);
            QAction* about = menu->actions().front();
            offered = about->text();
            WindowScript::Later([about, menu] {
                menu->close();
                about->trigger();
            });
        });
    script.ThenWindow<CAboutDlg>("about box", [&](QWidget* w) {
        aboutTitle = w->windowTitle();
        for (const QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                aboutTexts << label->text();
            }
        }
        aboutButton = ui::FindControl<QAbstractButton>(w, IDOK)->text();
        tour::Shots(screenshotDir()).Take(w, "about-box");
        tour::ClickLater(w, IDOK);
    });
    script.Start();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10),
                            window.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&window, &event);
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done() || script.Failed(); }, 20000));
    EXPECT_TRUE(script.Done()) << script.Failure().toStdString();
    EXPECT_EQ(offered.toStdString(), LoadAppString(IDS_ABOUTBOX));
    EXPECT_EQ(aboutTitle, QStringLiteral("バージョン情報"));
    EXPECT_TRUE(aboutTexts.contains(QStringLiteral("Velkariアップローダー")))
        << aboutTexts.join('|').toStdString();
    EXPECT_EQ(aboutButton, QStringLiteral("OK"));

    auto* setting = ui::FindControl<QAbstractButton>(&window, res::IDC_SETTING_BUTTON);
    ASSERT_NE(setting, nullptr);
    EXPECT_FALSE(setting->isVisible());
    WindowScript account(10s);
    QString mail;
    account.ThenWindow<CUserAuthDiag>("account dialog", [&](QWidget* w) {
        mail = ui::FindControl<QLineEdit>(w, res::IDC_MAIL_ADDR)->text();
        rejectLater(w);
    });
    account.Start();
    setting->click();
    EXPECT_TRUE(account.Done()) << account.Failure().toStdString();
    EXPECT_EQ(mail, QStringLiteral("user@example.jp"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings.AccessToken(), "token-1");
    tour::Shots(screenshotDir()).Take(&window, "main-window");
}
