// The file dialogs open in the home folder, then in the folder of the last file picked.
#include <gtest/gtest.h>

#include <QDir>

#include "tests/support/temp_dir.h"
#include "ui/shell_hooks.h"

namespace {

// Answers the file dialogs with fixed paths and records the folders they were asked to open in.
class DialogAnswers {
public:
    DialogAnswers() {
        ui::ForgetLastFolder();
        m_open = ui::SetOpenFilesHook([this](const ui::FileDialogRequest& request) {
            folders.push_back(request.folder);
            return openAnswer;
        });
        m_save = ui::SetSaveFileHook([this](const ui::FileDialogRequest& request) {
            folders.push_back(request.folder);
            return saveAnswer;
        });
    }
    ~DialogAnswers() {
        ui::SetOpenFilesHook(std::move(m_open));
        ui::SetSaveFileHook(std::move(m_save));
        ui::ForgetLastFolder();
    }
    DialogAnswers(const DialogAnswers&) = delete;
    DialogAnswers& operator=(const DialogAnswers&) = delete;

    std::optional<std::vector<std::string>> openAnswer;
    std::optional<std::string> saveAnswer;
    std::vector<std::string> folders;

private:
    ui::OpenFilesHook m_open;
    ui::SaveFileHook m_save;
};

TEST(FileDialogFolder, HomeFirstThenTheFolderOfTheLastFilePicked) {
    const testsupport::TempDir a;
    const testsupport::TempDir b;
    const std::string home = QDir::homePath().toStdString();
    DialogAnswers answers;

    answers.openAnswer.reset();  // cancelled: nothing to remember
    ui::AskOpenFiles({});
    answers.openAnswer = {{(a / "one.txt").string(), (a / "two.txt").string()}};
    ui::AskOpenFiles({});
    answers.saveAnswer = (b / "history").string();
    ui::AskSaveFile({});
    ui::AskOpenFiles({});
    ui::AskOpenFiles({.parent = nullptr, .title = "", .filter = "", .folder = "/somewhere"});

    EXPECT_EQ(answers.folders, (std::vector<std::string>{home, home, a.path().string(),
                                                         b.path().string(), "/somewhere"}));
}

}  // namespace
