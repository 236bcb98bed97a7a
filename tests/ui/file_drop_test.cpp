// Files dropped on the transfer dialog's list: the local files of a drag are taken, whatever
// else it carries, and always as a copy; a drag without a local file is refused, and so is a
// drag with anything that is not a readable regular file.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <filesystem>

#include "platform/settings.h"
#include "res/resource_ids.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/dropped_files.h"
#include "ui/message_edit_dialog.h"
#include "ui/scripted_drop.h"

namespace {

using testsupport::TempDir;

TEST(DroppedFilePaths, LocalFilesInTheirOrderWithTheirBytes) {
    struct Case {
        const char* what;
        QList<QUrl> urls;
        std::vector<std::string> paths;
    };
    const std::string notUtf8 = "/tmp/caf\xE9 menu.txt";
    const Case cases[] = {
        {"files in order",
         {ui::FileUrl("/tmp/b.txt"), ui::FileUrl("/tmp/a.txt")},
         {"/tmp/b.txt", "/tmp/a.txt"}},
        {"web addresses left out",
         {QUrl("https://example.jp/x"), ui::FileUrl("/tmp/a.txt"), QUrl("mailto:a@b")},
         {"/tmp/a.txt"}},
        {"only web addresses", {QUrl("https://example.jp/x")}, {}},
        {"bytes that are not UTF-8 kept", {ui::FileUrl(notUtf8)}, {notUtf8}},
        {"a file on another host left out",
         {QUrl("file://fileserver/share/a.txt"), QUrl("file://localhost/tmp/c.txt")},
         {"/tmp/c.txt"}},
        {"characters that URLs escape",
         {ui::FileUrl("/tmp/見積 #1 100%?.pdf")},
         {"/tmp/見積 #1 100%?.pdf"}},
    };
    for (const auto& c : cases) {
        QMimeData data;
        data.setUrls(c.urls);
        EXPECT_EQ(ui::DroppedFilePaths(&data), c.paths) << c.what;
    }
    QMimeData text;
    text.setText("/tmp/a.txt");
    EXPECT_TRUE(ui::DroppedFilePaths(&text).empty());
}

class TransferDialogDrop : public ::testing::Test {
protected:
    void SetUp() override {
        settings.StoreAccount("user@example.jp", "token");
        listed = dir.writeFile("listed.txt", "12345").string();
        dialog.m_files = {listed};
        dialog.open();
    }
    void TearDown() override { dialog.done(IDCANCEL); }

    QWidget* fileList() const {
        return ui::FindControl<QListWidget>(&dialog, res::IDC_FILE_LIST)->viewport();
    }

    TempDir dir;
    plat::SettingsStore settings{dir / "velkariuploader.ini"};
    ui::MessageRecorder messages;
    std::string listed;
    CMessageEditDialog dialog{settings};
};

// A file manager that proposes a move (Shift held) still gets a copy; web addresses beside the
// files are left out.
TEST_F(TransferDialogDrop, LocalFilesOfAMixedDragAreCopied) {
    const std::string added = dir.writeFile("added.txt", "abc").string();
    const ui::DropAnswer answer =
        ui::DropUrls(fileList(), {QUrl("https://example.jp/page"), ui::FileUrl(added)},
                     Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.action, Qt::CopyAction);
    EXPECT_EQ(dialog.m_files, (std::vector<std::string>{listed, added}));
    EXPECT_EQ(dialog.m_totalSize, 8u);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(TransferDialogDrop, DragWithoutLocalFilesIsRefused) {
    const ui::DropAnswer answer =
        ui::DropUrls(fileList(), {QUrl("https://example.jp/page"), QUrl("mailto:a@example.jp")});
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(dialog.m_files, std::vector<std::string>{listed});
    EXPECT_TRUE(messages.shown().empty());
}

// A source that offers only a move may delete what it moved: such a drag is refused, with or
// without Shift.
TEST_F(TransferDialogDrop, DragThatOffersNoCopyIsRefused) {
    const std::string added = dir.writeFile("added.txt", "abc").string();
    for (const auto keys :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        const ui::DropAnswer answer =
            ui::DropUrls(fileList(), {ui::FileUrl(added)}, Qt::MoveAction, keys);
        EXPECT_FALSE(answer.accepted);
    }
    EXPECT_EQ(dialog.m_files, std::vector<std::string>{listed});
    EXPECT_TRUE(messages.shown().empty());
}

// A folder in the drag: nothing of the drag is added and the message names the folder.
TEST_F(TransferDialogDrop, FolderIsRefusedByItsNameAndNothingIsAdded) {
    const std::string added = dir.writeFile("added.txt", "abc").string();
    std::filesystem::create_directory(dir / "写真");
    const ui::DropAnswer answer = ui::DropFiles(fileList(), {added, (dir / "写真").string()});
    EXPECT_TRUE(answer.accepted);
    const ui::ShownMessage refusal{
        MB_ICONERROR,
        "「写真」はアップロードできません。通常のファイルではないか、読み込めません。"};
    EXPECT_EQ(messages.shown(), std::vector{refusal});
    EXPECT_EQ(dialog.m_files, std::vector<std::string>{listed});
    EXPECT_EQ(dialog.m_totalSize, 5u);
    EXPECT_EQ(ui::FindControl<QListWidget>(&dialog, res::IDC_FILE_LIST)->count(), 1);
}

}  // namespace
