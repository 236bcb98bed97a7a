// The windows' file decisions on Windows: UTF-8 names whatever the ANSI code page, both folder
// separators, and history files written with CR LF.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/history_file.h"
#include "ui/logic/upload_files.h"

namespace {

using testsupport::TempDir;

const std::string kJapaneseName = "\xE5\xB1\xA5\xE6\xAD\xB4";  // 履歴

std::filesystem::path Wide(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

TEST(WinUploadFiles, AFileWithAJapaneseNameIsTakenWithItsSize) {
    TempDir dir;
    const std::string folder = dir.path().string();  // ASCII: the temporary folder of Wine
    const std::string path = folder + "\\" + kJapaneseName + ".bin";
    std::ofstream(Wide(path), std::ios::binary) << std::string(1234, 'j');
    EXPECT_EQ(uilogic::CheckFileToTake(path), 0u);
    EXPECT_EQ(uilogic::FileSizeOf(path), 1234u);
    EXPECT_EQ(uilogic::FileDisplayName(path), kJapaneseName + ".bin");
    EXPECT_EQ(uilogic::CheckFileToTake(folder), static_cast<unsigned>(IDS_ERR_NOT_A_FILE));
}

TEST(WinHistoryFile, TxtIsAddedOnlyWhenTheFileNameHasNoDot) {
    EXPECT_EQ(uilogic::HistoryFilePath("C:\\my.docs\\history"), "C:\\my.docs\\history.txt");
    EXPECT_EQ(uilogic::HistoryFilePath("C:\\out\\history.log"), "C:\\out\\history.log");
    EXPECT_EQ(uilogic::HistoryFilePath("C:/my.docs/history"), "C:/my.docs/history.txt");
}

TEST(WinHistoryFile, IsWrittenWithCrLfUnderAJapaneseName) {
    TempDir dir;
    const std::string chosen = dir.path().string() + "\\" + kJapaneseName;
    ASSERT_EQ(uilogic::SaveHistory(chosen, "a\nb\r\nc"), 0u);
    EXPECT_EQ(testsupport::readFile(Wide(chosen + ".txt")), "a\r\nb\r\nc");
}

TEST(WinHistoryFile, ANameThatIsNotUtf8IsNeverReadInTheAnsiCodePage) {
    // "\xE9" alone is not UTF-8; in an ANSI code page it would be a letter and name a file.
    TempDir dir;
    EXPECT_EQ(uilogic::SaveHistory(dir.path().string() + "\\\xE9", "a"),
              static_cast<unsigned>(IDS_ERR_HISTORY_WRITE));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
