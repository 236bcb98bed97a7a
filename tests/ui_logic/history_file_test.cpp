/*
 * Tests how the history is written. HistoryFilePath adds .txt only when the last path element has
 * no dot. SaveHistory writes the given bytes to that path and returns 0, or the id of the error
 * string. ApplyLineEnds, used by WriteHistoryFile, can turn lone line feeds into CRLF pairs.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/history_file.h"

namespace {

using testsupport::readFile;
using testsupport::TempDir;
using uilogic::LineEnds;

TEST(HistoryPathTest, TxtIsAddedOnlyWhenTheFileNameHasNoDot) {
    EXPECT_EQ(uilogic::HistoryFilePath("/out/history"), "/out/history.txt");
    EXPECT_EQ(uilogic::HistoryFilePath("/out/history.log"), "/out/history.log");
    // A dot in a folder name does not count; only the last element is looked at.
    EXPECT_EQ(uilogic::HistoryFilePath("/my.docs/history"), "/my.docs/history.txt");
    // A leading dot counts as a dot, so a hidden name gets no extension.
    EXPECT_EQ(uilogic::HistoryFilePath("/my.docs/.hidden"), "/my.docs/.hidden");
    EXPECT_EQ(uilogic::HistoryFilePath("history"), "history.txt");
}

TEST(HistoryFileTest, BytesAreWrittenUnchangedAndReplaceAnOldFile) {
    TempDir dir;
    const auto chosen = (dir / "history").string();
    const std::string text = "a\nb\r\nc\x82\xA0\xE8\xA1\xA8";  // raw bytes, no conversion
    // Writing a longer file first shows that the next save replaces it entirely instead of leaving
    // a tail.
    EXPECT_EQ(uilogic::SaveHistory(chosen, std::string(1000, 'z')), 0u);
    EXPECT_EQ(uilogic::SaveHistory(chosen, text), 0u);
    EXPECT_EQ(readFile(chosen + ".txt"), text);
    // The name the user chose, without the extension, is never created.
    EXPECT_FALSE(std::filesystem::exists(chosen));

    // Saving empty text still creates the file, with nothing in it.
    EXPECT_EQ(uilogic::SaveHistory(chosen, ""), 0u);
    EXPECT_TRUE(std::filesystem::exists(chosen + ".txt"));
    EXPECT_EQ(readFile(chosen + ".txt"), "");
}

TEST(HistoryFileTest, CrLfConventionKeepsExistingPairs) {
    EXPECT_EQ(uilogic::ApplyLineEnds("a\nb", LineEnds::CrLf), "a\r\nb");
    EXPECT_EQ(uilogic::ApplyLineEnds("a\r\nb", LineEnds::CrLf), "a\r\nb");
    // A lone carriage return is left as it is.
    EXPECT_EQ(uilogic::ApplyLineEnds("\n\n\r", LineEnds::CrLf), "\r\n\r\n\r");
    EXPECT_EQ(uilogic::ApplyLineEnds("a\r\nb", LineEnds::Unchanged), "a\r\nb");

    TempDir dir;
    const auto path = (dir / "h.txt").string();
    ASSERT_TRUE(uilogic::WriteHistoryFile(path, "a\nb", LineEnds::CrLf));
    EXPECT_EQ(readFile(path), "a\r\nb");
}

TEST(HistoryFileTest, UnwritablePathGives314) {
    TempDir dir;
    const auto file = dir.writeFile("plain", "keep");
    // Three paths that cannot be opened for writing, each expected to give the same error id.
    for (const auto& chosen : {(dir / "missing/history.txt").string(),  // no such folder
                               (file / "history.txt").string(),         // a file as folder
                               dir.path().string() + "/sub.d"}) {       // a folder itself
        // The name has a dot, so no .txt is added, and SaveHistory aims at the folder itself.
        if (chosen.ends_with("sub.d")) {
            std::filesystem::create_directory(chosen);
        }
        EXPECT_EQ(uilogic::SaveHistory(chosen, "text"), IDS_ERR_HISTORY_WRITE) << chosen;
    }
    // The plain file used as a folder keeps its content.
    EXPECT_EQ(readFile(file), "keep");
}

TEST(HistoryFileTest, FullDeviceIsReportedToo) {
    // The test is skipped where the device does not exist.
    if (!std::filesystem::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full";
    }
    // Opens fine, then every write fails with "no space left".
    EXPECT_FALSE(uilogic::WriteHistoryFile("/dev/full", std::string(1 << 16, 'x')));
}

}  // namespace
