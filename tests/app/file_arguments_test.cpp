// Files named on the command line reach the main window through the runner, once the window
// shows and after the first-run setup, and meet the same checks as a drop: real widgets
// offscreen, message boxes answered by the recorder.
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>

#include "app/main_window.h"
#include "app/tour/window_script.h"
#include "app/uploader_app.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dialog_base.h"
#include "ui/logic/upload_files.h"
#include "ui/message_edit_dialog.h"
#include "ui/message_recorder.h"

using namespace std::chrono_literals;
using testsupport::TempDir;
using tour::WindowScript;

namespace {

void rejectLater(QWidget* w) {
    WindowScript::Later([d = QPointer<QDialog>(qobject_cast<QDialog*>(w))] {
        if (d) {
            d->reject();
        }
    });
}

bool mainWindowShown() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CvelkariuploaderDlg*>(w) && w->isVisible()) {
            return true;
        }
    }
    return false;
}

class FileArguments : public ::testing::Test {
protected:
    TempDir dir;
    const std::string report = dir.writeFile("report.pdf", std::string(2048, 'p')).string();
    const std::string photo = dir.writeFile("photo.jpg", "jpeg").string();
    const std::filesystem::path ini = dir / "velkariuploader.ini";
    ui::MessageRecorder messages;
};

}  // namespace

// Two files given: the transfer dialog opens over the shown main window with both listed in
// their order; closing it leaves the main window, whose closing ends the run with status 0.
TEST_F(FileArguments, GivenFilesOpenTheTransferDialog) {
    plat::SettingsStore(ini).StoreAccount("user@example.jp", "token-1");
    std::vector<std::string> listed;
    std::vector<std::string> lines;
    bool mainShownUnder = false;
    WindowScript script(10s);
    script.ThenWindow<CMessageEditDialog>("transfer dialog", [&](QWidget* w) {
        listed = qobject_cast<CMessageEditDialog*>(w)->m_files;
        lines = uitest::ListLines(w, res::IDC_FILE_LIST);
        mainShownUnder = mainWindowShown();
        rejectLater(w);
    });
    script.ThenWindow<CvelkariuploaderDlg>("main window", rejectLater);
    script.Start();
    CvelkariuploaderApp app{plat::SettingsStore(ini)};
    EXPECT_EQ(app.RunMainWindow({report, photo}), 0);
    EXPECT_TRUE(script.Done()) << script.Failure().toStdString();
    EXPECT_TRUE(mainShownUnder);
    EXPECT_EQ(listed, (std::vector{report, photo}));
    // The list keeps its entries sorted by name; the upload keeps the given order.
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines,
              (std::vector{uilogic::FormatFileEntry(photo), uilogic::FormatFileEntry(report)}));
    EXPECT_TRUE(messages.shown().empty()) << messages.texts().front();
}

// Refusals as for a drop: one argument that names no file refuses them all with message 316
// naming it; without an account, 300. The main window stays, without a transfer dialog.
TEST_F(FileArguments, RefusedAsADropWouldBe) {
    struct Case {
        const char* name;
        bool account;
        std::vector<std::string> files;
        std::string message;
    };
    const std::string typo = (dir / "reprot.pdf").string();
    const Case cases[] = {
        {"mistyped among files",
         true,
         {report, typo, photo},
         uilogic::FormatFileRefusal(IDS_ERR_NOT_A_FILE, "reprot.pdf")},
        {"a folder among files",
         true,
         {report, dir.path().string()},
         uilogic::FormatFileRefusal(IDS_ERR_NOT_A_FILE, dir.path().filename().string())},
        {"no token", false, {report}, LoadAppString(IDS_ERR_NO_ACCOUNT)},
    };
    for (const auto& c : cases) {
        plat::SettingsStore(ini).StoreAccount("user@example.jp", c.account ? "token-1" : "");
        messages.clear();
        bool transferShown = false;
        WindowScript script(10s);
        script.Then(
            "main window after the refusal",
            [&]() -> QWidget* {
                if (WindowScript::ActiveWindow<CMessageEditDialog>()) {
                    transferShown = true;
                }
                return messages.shown().empty() ? nullptr
                                                : WindowScript::ActiveWindow<CvelkariuploaderDlg>();
            },
            rejectLater);
        script.Start();
        CvelkariuploaderApp app{plat::SettingsStore(ini)};
        EXPECT_EQ(app.RunMainWindow(c.files), 0) << c.name;
        EXPECT_TRUE(script.Done()) << c.name << ": " << script.Failure().toStdString();
        EXPECT_FALSE(transferShown) << c.name;
        EXPECT_EQ(messages.texts(), std::vector{c.message}) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([] { return !QApplication::activeModalWidget(); }, 10000));
    }
}

// The first-run question comes first; declined, the given files are never looked at.
TEST_F(FileArguments, DeclinedFirstRunTakesNoFiles) {
    messages.Answer(IDCANCEL);
    CvelkariuploaderApp app{plat::SettingsStore(ini)};
    EXPECT_EQ(app.RunMainWindow({report}), 0);
    EXPECT_EQ(messages.texts(), std::vector{LoadAppString(IDS_FIRST_RUN)});
}
