// The upload picker asks for all files, once, starting in the home folder.
#include <gtest/gtest.h>

#include <QDir>

#include "app/child_dialogs.h"
#include "ui/shell_hooks.h"

namespace {

TEST(UploadPicker, AsksForAllFilesOnceFromTheHomeFolder) {
    // Forgetting the last folder first means an earlier pick in this process cannot change the
    // starting folder checked below.
    ui::ForgetLastFolder();
    std::vector<ui::FileDialogRequest> asked;
    // The hook records each request and answers with no files, so PickUploadFiles must return
    // nothing.
    auto previous = ui::SetOpenFilesHook([&](const ui::FileDialogRequest& request) {
        asked.push_back(request);
        return std::optional<std::vector<std::string>>();
    });
    EXPECT_FALSE(app::PickUploadFiles(nullptr).has_value());
    // Restored before the assertions, since a failing ASSERT returns early and would leave this
    // hook installed.
    ui::SetOpenFilesHook(std::move(previous));

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, "Velkariへアップロードするファイルを選択");
    EXPECT_EQ(asked[0].filter, "全てのファイル (*)");
    EXPECT_EQ(asked[0].folder, QDir::homePath().toStdString());
}

}  // namespace
