// The upload finished dialog on its own: what it shows, the history file it saves (path rule,
// bytes, message 314) and the my-folder page it opens.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>

#include "platform/service_location.h"
#include "res/resource_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/logic/transfer_request.h"
#include "ui/upload_finish_dialog.h"

namespace {

using uitest::ListLines;
using uitest::Message;
using uitest::ShownMessage;

// Builds one finished transfer that was also stored to the my-folder. Three recipients and two
// files are given out of sorted order, so the list sorting can be seen. The dates use CR LF line
// ends, and the history text mixes LF and CR LF, so a byte-for-byte save can be checked.
uilogic::FinishData TransferAndMyFolder() {
    uilogic::FinishData data;
    data.recipientEntries = {"マイフォルダへ保管", "yamada@example.jp", "abe@example.jp"};
    data.fileEntries = {"見積書.pdf (2.5Mbyte)", "a.txt (12.0byte)"};
    data.subject = "お見積りの件";
    data.message = "お世話になっております。\n資料をお送りします。";
    // Each line ends in CR LF; the first test expects the dialog to show these as plain line
    // breaks.
    data.datesText =
        "ファイル転送完了日時: 2026年12月12日 10時00分00秒\r\n"
        "マイフォルダ格納日時: 2026年12月12日 10時00分05秒\r\n";
    // Mixed line ends make any newline conversion during saving show up as a mismatch in readFile.
    data.historyText = "Velkari upload history\nline\r\nlast";
    // Enables the my-folder page button; the test without a my-folder clears this flag to see the
    // button disabled.
    data.myFolderUsed = true;
    return data;
}

// Gives the next save dialogs these answers, in turn, and records what they were asked.
class SaveAnswers {
public:
    // Installs itself as the save-file hook and keeps the hook it replaced. The lambda captures
    // this, so the object must stay alive while any dialog in the test can ask for a file name.
    explicit SaveAnswers(std::vector<std::optional<std::string>> answers)
        : m_answers(std::move(answers)) {
        m_previous = ui::SetSaveFileHook([this](const ui::FileDialogRequest& request) {
            // Records the filter of every request, including requests that come after the answers
            // run out, so filters().size() counts how often a save dialog was opened.
            m_filters.push_back(request.filter);
            // Once the queue is empty, each request gets an empty optional, the same answer a
            // cancelled save dialog gives.
            if (m_answers.empty()) {
                return std::optional<std::string>();
            }
            // Answers are used front first, in the order given to the constructor.
            auto answer = m_answers.front();
            m_answers.erase(m_answers.begin());
            return answer;
        });
    }
    // Puts back the hook that was active before construction, so later tests do not get these
    // answers.
    ~SaveAnswers() { ui::SetSaveFileHook(std::move(m_previous)); }
    const std::vector<std::string>& filters() const { return m_filters; }

private:
    std::vector<std::optional<std::string>> m_answers;
    std::vector<std::string> m_filters;
    ui::SaveFileHook m_previous;
};

TEST(FinishDialog, ShowsSortedListsAndReadOnlyFieldsInThePalettesColours) {
    CFileuploadFinishDiag dialog;
    dialog.SetFinishData(TransferAndMyFolder());
    // open() returns without waiting for the dialog to close, which lets the test inspect the
    // dialog and click in it.
    dialog.open();

    EXPECT_EQ(dialog.windowTitle().toStdString(), LoadAppString(IDS_FINISH_TITLE));
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_FINISH_HEADLINE), LoadAppString(IDS_UPLOAD_DONE));
    // Sorted by the list, whatever order they were added in.
    EXPECT_EQ(
        ListLines(&dialog, res::IDC_FINISH_RECIPIENTS),
        (std::vector<std::string>{"abe@example.jp", "yamada@example.jp", "マイフォルダへ保管"}));
    EXPECT_EQ(ListLines(&dialog, res::IDC_FINISH_FILES),
              (std::vector<std::string>{"a.txt (12.0byte)", "見積書.pdf (2.5Mbyte)"}));
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_SUBJECT), "お見積りの件");
    // The message has LF line ends only, so it is expected back unchanged.
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_MESSAGE), TransferAndMyFolder().message);
    // The plain-text edit shows CR LF line ends as line breaks.
    EXPECT_EQ(dialog.GetDlgItemText(res::IDC_FINISH_DATES),
              "ファイル転送完了日時: 2026年12月12日 10時00分00秒\n"
              "マイフォルダ格納日時: 2026年12月12日 10時00分05秒\n");
    // Enabled because the fixture sets myFolderUsed.
    EXPECT_TRUE(dialog.GetDlgItem(res::IDC_MYFOLDER_PAGE)->isEnabled());

    // Drawn as the other fields are: in the palette's field colours (white in a light one).
    for (const int id :
         {int{res::IDC_FINISH_DATES}, int{res::IDC_SUBJECT}, int{res::IDC_MESSAGE}}) {
        QWidget* field = dialog.GetDlgItem(id);
        // The fields must use the dialog's own palette colours rather than fixed ones.
        EXPECT_EQ(field->palette().color(QPalette::Base), dialog.palette().color(QPalette::Base))
            << id;
        EXPECT_EQ(field->palette().color(QPalette::Text), dialog.palette().color(QPalette::Text))
            << id;
    }
    EXPECT_TRUE(ui::FindControl<QLineEdit>(&dialog, res::IDC_SUBJECT)->isReadOnly());
    EXPECT_TRUE(ui::FindControl<QPlainTextEdit>(&dialog, res::IDC_MESSAGE)->isReadOnly());
    EXPECT_TRUE(ui::FindControl<QPlainTextEdit>(&dialog, res::IDC_FINISH_DATES)->isReadOnly());
    for (const int id : {res::IDC_FINISH_LABEL_RECIPIENTS, res::IDC_FINISH_LABEL_DATES,
                         res::IDC_FINISH_LABEL_SUBJECT, res::IDC_FINISH_LABEL_MESSAGE,
                         res::IDC_FINISH_LABEL_FILES}) {
        // Each section label must carry a picture, not an empty pixmap.
        EXPECT_FALSE(ui::FindControl<QLabel>(&dialog, id)->pixmap().isNull()) << id;
    }
    // Waits until the window is exposed, so the screenshot shows the drawn dialog.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    uitest::SaveScreenshot(&dialog, "finish_dialog");

    // Clicking OK must close the dialog with IDOK as its result.
    uitest::Click(&dialog, res::IDC_OK);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

// In a dark palette the read-only fields are dark with light text, like every other field, and
// not white boxes: drawn, their background is the palette's field colour.
TEST(FinishDialog, ReadOnlyFieldsFollowALightOrDarkPalette) {
    const struct {
        const char* name;
        QColor base, text;
    } themes[] = {{"light", QColor(0xff, 0xff, 0xff), QColor(0x10, 0x10, 0x10)},
                  {"dark", QColor(0x1e, 0x1e, 0x22), QColor(0xee, 0xee, 0xee)}};
    for (const auto& theme : themes) {
        SCOPED_TRACE(theme.name);
        QPalette palette;
        palette.setColor(QPalette::Base, theme.base);
        palette.setColor(QPalette::Text, theme.text);
        // A darker window colour keeps the dialog's background distinct from the field background,
        // so sampling a field's pixel really tests the field.
        palette.setColor(QPalette::Window, theme.base.darker(120));
        palette.setColor(QPalette::WindowText, theme.text);
        CFileuploadFinishDiag dialog;
        dialog.setPalette(palette);
        dialog.SetFinishData(TransferAndMyFolder());
        dialog.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        for (const int id :
             {int{res::IDC_FINISH_DATES}, int{res::IDC_SUBJECT}, int{res::IDC_MESSAGE}}) {
            QWidget* field = dialog.GetDlgItem(id);
            EXPECT_EQ(field->palette().color(QPalette::Base), theme.base) << id;
            EXPECT_EQ(field->palette().color(QPalette::Text), theme.text) << id;
            // A point inside the frame, below the text's lines.
            const QImage shot = field->grab().toImage();
            // Centred horizontally and 4 pixels above the bottom edge, below the lines of text, so
            // the sampled pixel is field background rather than text.
            const QPoint inside(shot.width() / 2, shot.height() - 4);
            EXPECT_EQ(shot.pixelColor(inside), theme.base) << id;
        }
        uitest::SaveScreenshot(&dialog, std::string("finish_dialog_") + theme.name);
        // Closes each dialog before the next theme's dialog is built.
        dialog.done(IDOK);
    }
}

TEST(FinishDialog, TransferWithoutMyFolderDisablesThePageButton) {
    auto data = TransferAndMyFolder();
    data.recipientEntries = {"yamada@example.jp"};
    // With one recipient and no my-folder, the page button must be disabled and the list must hold
    // only that address.
    data.myFolderUsed = false;
    CFileuploadFinishDiag dialog;
    dialog.SetFinishData(data);
    dialog.open();
    EXPECT_FALSE(dialog.GetDlgItem(res::IDC_MYFOLDER_PAGE)->isEnabled());
    EXPECT_EQ(ListLines(&dialog, res::IDC_FINISH_RECIPIENTS),
              std::vector<std::string>{"yamada@example.jp"});
    dialog.done(IDOK);
}

TEST(FinishDialog, HistoryIsSavedAsSentWithTxtAddedToANameWithoutDot) {
    testsupport::TempDir dir;
    // The folder name has a dot, but the file "history" inside it does not. Only the file name
    // decides, so ".../my.docs/history" is saved as ".../my.docs/history.txt".
    std::filesystem::create_directory(dir / "my.docs");
    const auto plain = (dir / "my.docs/history").string();
    const auto log = (dir / "history.log").string();
    // The parent folder does not exist, so this write fails and the error box appears.
    const auto unwritable = (dir / "no-such-folder/history.txt").string();
    // One answer for each of the four clicks: no dot, cancel, unwritable path, and a name that
    // already has a dot.
    SaveAnswers answers({plain, std::nullopt, unwritable, log});
    ui::MessageRecorder boxes;

    CFileuploadFinishDiag dialog;
    const auto data = TransferAndMyFolder();
    dialog.SetFinishData(data);
    dialog.open();

    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);
    EXPECT_EQ(testsupport::readFile(plain + ".txt"), data.historyText);  // bytes unchanged
    // No file is written under the name exactly as typed.
    EXPECT_FALSE(std::filesystem::exists(plain));

    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);  // cancelled: nothing happens
    EXPECT_TRUE(boxes.shown().empty());

    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);
    EXPECT_EQ(boxes.shown(),
              std::vector<ShownMessage>{Message(MB_ICONERROR, IDS_ERR_HISTORY_WRITE)});
    // After the write error the dialog stays open.
    EXPECT_TRUE(dialog.isVisible());

    // Still usable: saving again works, and a name with a dot is kept.
    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);
    EXPECT_EQ(testsupport::readFile(log), data.historyText);
    // Still one box: the successful save shows no message.
    EXPECT_EQ(boxes.shown().size(), 1u);
    EXPECT_TRUE(dialog.isVisible());
    // Four filters, because even the cancelled click opened the save dialog.
    EXPECT_EQ(answers.filters().size(), 4u);
    EXPECT_EQ(answers.filters()[0], "テキストファイル (*.txt)");
    dialog.done(IDOK);
}

// Typing "notes" saves to notes.txt: a file the user did not pick is replaced only after asking.
// A name the user picked is their choice and is replaced without a question.
TEST(FinishDialog, AddingTxtAsksBeforeReplacingAFileOfThatName) {
    testsupport::TempDir dir;
    const auto typed = (dir / "notes").string();
    const auto target = dir.writeFile("notes.txt", "keep me").string();
    // The first two answers are the typed name without an extension; the third is the existing
    // file itself.
    SaveAnswers answers({typed, typed, target});
    ui::MessageRecorder boxes;
    // The first confirmation is declined and the second accepted.
    boxes.Answer(IDCANCEL);
    boxes.Answer(IDOK);

    CFileuploadFinishDiag dialog;
    const auto data = TransferAndMyFolder();
    dialog.SetFinishData(data);
    dialog.open();

    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].type, MB_OKCANCEL_EXCLAMATION);
    // The question names the full path of the file that would be replaced.
    EXPECT_NE(boxes.shown()[0].text.find(target), std::string::npos);
    EXPECT_EQ(testsupport::readFile(target), "keep me");  // declined: untouched

    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);
    EXPECT_EQ(boxes.shown().size(), 2u);
    // Accepting the second question replaces the file with the history bytes.
    EXPECT_EQ(testsupport::readFile(target), data.historyText);

    std::filesystem::remove(target);
    dir.writeFile("notes.txt", "picked");
    uitest::Click(&dialog, res::IDC_SAVE_HISTORY);  // chosen by name: no question
    // Still two boxes: picking notes.txt directly raised no question.
    EXPECT_EQ(boxes.shown().size(), 2u);
    EXPECT_EQ(testsupport::readFile(target), data.historyText);
    dialog.done(IDOK);
}

TEST(FinishDialog, NoHistoryToSaveWhenItCouldNotBeFetched) {
    auto data = TransferAndMyFolder();
    data.historyText.clear();
    data.historyFetched = false;
    CFileuploadFinishDiag dialog;
    dialog.SetFinishData(data);
    dialog.open();
    // With no fetched history the save button is disabled, while the my-folder page stays
    // reachable independently.
    EXPECT_FALSE(dialog.GetDlgItem(res::IDC_SAVE_HISTORY)->isEnabled());
    EXPECT_TRUE(dialog.GetDlgItem(res::IDC_MYFOLDER_PAGE)->isEnabled());
    dialog.done(IDOK);
}

TEST(FinishDialog, MyFolderPageOpensOverHttps) {
    uitest::UrlRecorder urls;
    CFileuploadFinishDiag dialog;
    dialog.SetFinishData(TransferAndMyFolder());
    dialog.open();
    uitest::Click(&dialog, res::IDC_MYFOLDER_PAGE);
    ASSERT_EQ(urls.urls(), std::vector<std::string>{plat::ServiceUrl(plat::kMyFolderPage)});
    EXPECT_EQ(urls.urls()[0].rfind("https://", 0), 0u);
    // Opening the page leaves the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    dialog.done(IDOK);
}

}  // namespace
