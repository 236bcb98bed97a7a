/*
 * Tests the file intake of the upload windows against real files in a temporary folder.
 * FormatFileEntry and FileDisplayName build a path's list line. UploadFileList holds the accepted
 * files with their total, and AddChecked takes a drop whole or not at all. CheckFilesToAdd and
 * TotalUploadSize apply the limit of ten files and kMaxUploadBytes. CheckFileToTake,
 * CheckFilesToTake and CheckMainWindowIntake decide which paths may be taken. Sparse files give
 * large sizes without writing data, and the unreadable-file case reruns itself as an ordinary
 * user.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "res/strings.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/upload_files.h"

namespace {

using testsupport::TempDir;
using uilogic::UploadFileList;

// A sparse file of `size` bytes: big sizes without writing the bytes.
std::string SparseFile(const TempDir& dir, const std::string& name, uint64_t size) {
    // writeFile makes an empty file, and truncate then extends it to the size asked. No data
    // blocks are written, and a failure is reported with its path.
    const auto path = dir.writeFile(name, "").string();
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    return path;
}

// Each file holds one byte, so a list of these totals as many bytes as it has files.
std::vector<std::string> SmallFiles(const TempDir& dir, const std::string& prefix, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir.writeFile(prefix + std::to_string(i), "x").string());
    }
    return paths;
}

TEST(UploadFilesTest, EntryShowsTheNameAfterTheLastSlashAndTheSize) {
    TempDir dir;
    // 2621440 bytes is 2.5 times 1048576, which shows as 2.5Mbyte.
    const auto pdf = SparseFile(dir, "report.pdf", 2621440);
    EXPECT_EQ(uilogic::FormatFileEntry(pdf), "report.pdf (2.5Mbyte)");
    // A backslash is part of a Linux file name, and multibyte names are kept whole.
    const auto odd = dir.writeFile("表\\示.txt", "abc").string();
    EXPECT_EQ(uilogic::FormatFileEntry(odd), "表\\示.txt (3.0byte)");
    // A name without any slash comes back unchanged.
    EXPECT_EQ(uilogic::FileDisplayName("plain"), "plain");
    // A folder and a vanished file count 0.
    EXPECT_EQ(uilogic::FormatFileEntry(dir.path().string()),
              dir.path().filename().string() + " (0.0byte)");
    // A missing path still shows its name, with a size of 0.
    EXPECT_EQ(uilogic::FormatFileEntry((dir / "gone").string()), "gone (0.0byte)");
}

TEST(UploadFilesTest, CountLimitAtTen) {
    TempDir dir;
    UploadFileList list;
    for (const auto& p : SmallFiles(dir, "a", 9)) {
        list.Add(p);
    }
    // Nine listed files plus two would be eleven, so the whole drop is refused and the list keeps
    // nine; one more file is then accepted, reaching ten.
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "b", 2)).messageId, IDS_ERR_TOO_MANY_FILES);
    EXPECT_EQ(list.files().size(), 9u);
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "c", 1)).messageId, 0u);
    EXPECT_EQ(list.files().size(), 10u);
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "d", 1)).messageId, IDS_ERR_TOO_MANY_FILES);
    EXPECT_EQ(list.files().size(), 10u);
    // Ten one-byte files give a total of 10 bytes.
    EXPECT_EQ(list.totalSize(), 10u);
    // The count comes before the checks of each file.
    std::filesystem::create_directory(dir / "folder");
    auto elevenWithFolder = SmallFiles(dir, "e", 10);
    elevenWithFolder.push_back((dir / "folder").string());
    EXPECT_EQ(UploadFileList().AddChecked(elevenWithFolder).messageId, IDS_ERR_TOO_MANY_FILES);
}

TEST(UploadFilesTest, ByteLimitAcceptsExactly500MiBAndRefusesOneMore) {
    TempDir dir;
    UploadFileList list;
    list.Add(SparseFile(dir, "first", 300'000'000));
    // rest brings the total exactly to kMaxUploadBytes, and oneMore brings it one byte over.
    const auto rest = SparseFile(dir, "rest", uilogic::kMaxUploadBytes - 300'000'000);
    const auto oneMore = SparseFile(dir, "rest1", uilogic::kMaxUploadBytes - 300'000'000 + 1);

    // The refused drop leaves both the file count and the total as they were.
    EXPECT_EQ(list.AddChecked({oneMore}).messageId, IDS_ERR_CANNOT_ADD);
    EXPECT_EQ(list.files().size(), 1u);
    EXPECT_EQ(list.totalSize(), 300'000'000u);

    EXPECT_EQ(list.AddChecked({rest}).messageId, 0u);
    EXPECT_EQ(list.totalSize(), uilogic::kMaxUploadBytes);
    // rest holds 224,288,000 bytes, which divided by 1048576 is about 213.9.
    EXPECT_EQ(list.files()[1].entry, "rest (213.9Mbyte)");

    const auto empty = dir.writeFile("empty", "").string();
    EXPECT_EQ(list.AddChecked({empty}).messageId, 0u);  // 0 bytes more still fits
    const auto one = dir.writeFile("one", "1").string();
    EXPECT_EQ(list.AddChecked({one}).messageId, IDS_ERR_CANNOT_ADD);
    // The paths are kept in the order they were accepted, and the refused one-byte file is absent.
    EXPECT_EQ(list.paths(), (std::vector<std::string>{(dir / "first").string(), rest, empty}));
}

TEST(UploadFilesTest, CountIsCheckedBeforeSizesAndHugeSizesDoNotWrap) {
    // Too many files: 301 even though they are also too big.
    EXPECT_EQ(uilogic::CheckFilesToAdd(8, 0, {uilogic::kMaxUploadBytes + 1, 1, 1}),
              IDS_ERR_TOO_MANY_FILES);
    // A size near 2^64 must not wrap the sum round to something small.
    EXPECT_EQ(uilogic::CheckFilesToAdd(1, 10, {UINT64_MAX - 5}), IDS_ERR_CANNOT_ADD);
    // Ten sizes of 52,428,800 bytes add up to exactly 524,288,000 bytes, which this check accepts.
    EXPECT_EQ(uilogic::CheckFilesToAdd(0, 0, std::vector<uint64_t>(10, 52'428'800)), 0u);
}

TEST(UploadFilesTest, TotalSizeCountsFilesThroughLinksAndFoldersAsNothing) {
    TempDir dir;
    const auto a = SparseFile(dir, "a.bin", 300'000'000);
    // Sizes beyond 32 bits add up without wrapping, and a sum beyond 64 bits stops at the top.
    const auto big = SparseFile(dir, "big.bin", 4'294'967'296 + 5);
    // 4,294,967,301 plus 300,000,000 is 4,594,967,301, above 32 bits, and the total keeps it
    // whole.
    EXPECT_EQ(uilogic::TotalUploadSize({big, a}), 4'294'967'301u + 300'000'000u);
    std::filesystem::create_directory(dir / "folder");
    SparseFile(dir, "folder/inside.bin", 600'000'000);  // a folder counts 0, whatever it holds
    // The link is followed, so it counts its target's 300,000,000 bytes.
    std::filesystem::create_symlink(a, dir / "link");
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "folder").string()}), 0u);
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "link").string()}), 300'000'000u);
    // A missing path counts 0, and the files after it are still summed.
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "missing").string(), a}), 300'000'000u);
    EXPECT_EQ(uilogic::TotalUploadSize({}), 0u);
}

// The main window's checks in their order: account, each file, count (before any size),
// total below 524,288,000 bytes.
TEST(UploadFilesTest, MainWindowIntakeChecksInOrder) {
    TempDir dir;
    std::vector<std::string> ten = SmallFiles(dir, "f", 10);
    auto eleven = ten;
    eleven.push_back(dir.writeFile("f10", "x").string());
    const auto a = SparseFile(dir, "a.bin", 300'000'000);
    // With a.bin, below.bin totals 524,287,999 bytes and exact.bin totals 524,288,000. The main
    // window accepts only the first; here the total must stay below that figure, whereas
    // CheckFilesToAdd accepts exactly the limit.
    const auto below = SparseFile(dir, "below.bin", 224'287'999);
    const auto exact = SparseFile(dir, "exact.bin", 224'288'000);
    // Eleven copies of one path, each kMaxUploadBytes in size, so the file count and the byte
    // total both fail.
    std::vector<std::string> elevenHuge(11, SparseFile(dir, "huge", uilogic::kMaxUploadBytes));
    std::filesystem::create_directory(dir / "folder");
    const std::string folder = (dir / "folder").string();
    auto elevenWithFolder = eleven;
    // The eleventh path becomes a folder, so both the count and the file check would fail.
    elevenWithFolder.back() = folder;

    struct Case {
        const char* what;
        bool account;
        std::vector<std::string> paths;
        unsigned message;
    };
    const Case cases[] = {
        {"no account", false, ten, IDS_ERR_NO_ACCOUNT},
        {"account before the files", false, {folder}, IDS_ERR_NO_ACCOUNT},
        {"ten files", true, ten, 0},
        {"a folder", true, {a, folder}, IDS_ERR_NOT_A_FILE},
        {"the count before each file", true, elevenWithFolder, IDS_ERR_TOO_MANY_FILES},
        {"eleven files", true, eleven, IDS_ERR_TOO_MANY_FILES},
        {"count before size", true, elevenHuge, IDS_ERR_TOO_MANY_FILES},
        {"524,287,999 bytes", true, {a, below}, 0},
        {"524,288,000 bytes", true, {a, exact}, IDS_ERR_TOO_LARGE},
        {"nothing", true, {}, 0},
    };
    for (const auto& c : cases) {
        const auto verdict = uilogic::CheckMainWindowIntake(c.account, c.paths);
        EXPECT_EQ(verdict.messageId, c.message) << c.what;
        // Only the not-a-file refusal carries the file's name in its text; the other verdicts use
        // their plain string resource.
        if (c.message == IDS_ERR_NOT_A_FILE) {
            EXPECT_EQ(verdict.text,
                      "「folder」はアップロードできません。通常のファイルではないか、"
                      "読み込めません。")
                << c.what;
        } else {
            EXPECT_EQ(verdict.text, LoadAppString(static_cast<uint16_t>(c.message))) << c.what;
        }
    }
}

// Intake takes regular files that can be read, through symbolic links, and names with valid
// UTF-8; anything else is refused before anything is opened that could block.
TEST(UploadFilesIntake, TakesReadableRegularFilesWithUtf8NamesOnly) {
    TempDir dir;
    const auto file = dir.writeFile("見積書.pdf", "data").string();
    const auto empty = dir.writeFile("empty.txt", "").string();
    std::filesystem::create_directory(dir / "folder");
    std::filesystem::create_symlink(file, dir / "link");
    std::filesystem::create_symlink(dir / "folder", dir / "folder-link");
    std::filesystem::create_symlink(dir / "gone", dir / "broken-link");
    // Mode 0600 gives the FIFO to the owner alone; no writer is ever opened on it.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const auto notUtf8 = dir.writeFile("caf\xE9.txt", "data").string();
    // Files named with invalid UTF-8 can be created, because a Linux file name is only bytes.
    const auto overlong = dir.writeFile("\xC0\xAF.txt", "data").string();

    struct Case {
        const char* what;
        std::string path;
        unsigned message;
    };
    const Case cases[] = {
        {"regular file", file, 0},
        {"empty file", empty, 0},
        {"link to a regular file", (dir / "link").string(), 0},
        {"folder", (dir / "folder").string(), IDS_ERR_NOT_A_FILE},
        {"link to a folder", (dir / "folder-link").string(), IDS_ERR_NOT_A_FILE},
        {"broken link", (dir / "broken-link").string(), IDS_ERR_NOT_A_FILE},
        {"missing file", (dir / "missing").string(), IDS_ERR_NOT_A_FILE},
        {"FIFO (never waits for a writer)", (dir / "fifo").string(), IDS_ERR_NOT_A_FILE},
        {"device", "/dev/null", IDS_ERR_NOT_A_FILE},
        {"name not UTF-8", notUtf8, IDS_ERR_NAME_NOT_UTF8},
        {"overlong UTF-8 form", overlong, IDS_ERR_NAME_NOT_UTF8},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uilogic::CheckFileToTake(c.path), c.message) << c.what;
    }

    // The message names the first file refused, its invalid bytes escaped.
    const auto verdict = uilogic::CheckFilesToTake({file, notUtf8, "/dev/null"});
    EXPECT_EQ(verdict.messageId, IDS_ERR_NAME_NOT_UTF8);
    EXPECT_EQ(verdict.text,
              "「caf\\xE9.txt」はファイル名の文字コードが正しくないため、アップロードできません。");
    // The refusal shows only the part after the last slash, so /dev/null appears as "null".
    EXPECT_EQ(uilogic::CheckFilesToTake({file, "/dev/null"}).text,
              "「null」はアップロードできません。通常のファイルではないか、読み込めません。");
    EXPECT_TRUE(uilogic::CheckFilesToTake({file, (dir / "link").string()}).accepted());
}

TEST(UploadFilesIntake, EscapesOnlyBytesThatAreNotUtf8) {
    EXPECT_EQ(uilogic::EscapeInvalidUtf8("report.pdf"), "report.pdf");
    // Only the bytes that are not UTF-8 are escaped, each as \x and two capital hex digits; the
    // full-width characters around them are kept as they are.
    EXPECT_EQ(uilogic::EscapeInvalidUtf8("見積\xE9\xFF書"), "見積\\xE9\\xFF書");
    // A sequence cut short is escaped byte by byte; the character after it is kept.
    EXPECT_EQ(uilogic::EscapeInvalidUtf8("\xE8\xA6"
                                         "a"),
              "\\xE8\\xA6a");
    // The refusal keeps the whole path as given and escapes its invalid byte.
    EXPECT_EQ(
        uilogic::FormatFileRefusal(IDS_ERR_NOT_A_FILE, "/tmp/x\x80"),
        "「/tmp/x\\x80」はアップロードできません。通常のファイルではないか、読み込めません。");
}

// A file its owner keeps to himself is refused for anyone else. Root may read any file, so
// the check runs as an ordinary user in a child process.
TEST(UploadFilesIntake, UnreadableFileIsRefused) {
    // In the child run, the folder comes from INTAKE_FOLDER, which the parent sets before
    // rerunning the test.
    if (testsupport::IsOrdinaryUserRun()) {
        const char* folder = std::getenv("INTAKE_FOLDER");
        ASSERT_NE(folder, nullptr);
        const std::filesystem::path dir(folder);
        // secret.txt gives its owner write permission only, so the ordinary user in the child
        // cannot read it.
        EXPECT_EQ(uilogic::CheckFileToTake((dir / "secret.txt").string()), IDS_ERR_NOT_A_FILE);
        EXPECT_EQ(uilogic::CheckFileToTake((dir / "open.txt").string()), 0u);
        return;
    }
    TempDir dir;
    // The folder is opened for reading and searching by everyone, so the child can reach the files
    // inside.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                        std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                        std::filesystem::perms::others_exec);
    const auto secret = dir.writeFile("secret.txt", "data");
    std::filesystem::permissions(secret, std::filesystem::perms::owner_write);
    const auto open = dir.writeFile("open.txt", "data");
    // open.txt can be read by everyone, so the child takes it; this shows that the refusal above
    // comes from the permission, not from the folder.
    std::filesystem::permissions(open, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // The parent only prepares the files; both checks run in the child.
    testsupport::RerunCurrentTestAsOrdinaryUser({{"INTAKE_FOLDER", dir.path().string()}});
}

// A drop with one file that cannot be taken adds nothing, not even the files before it.
TEST(UploadFilesIntake, RefusedFileAddsNothingToTheList) {
    TempDir dir;
    UploadFileList list;
    list.Add(dir.writeFile("listed", "12").string());
    // The new 3-byte file is valid, but the folder after it fails, so the list keeps its single
    // file and its 2-byte total.
    const auto verdict =
        list.AddChecked({dir.writeFile("new", "345").string(), dir.path().string()});
    EXPECT_EQ(verdict.messageId, IDS_ERR_NOT_A_FILE);
    EXPECT_EQ(list.files().size(), 1u);
    EXPECT_EQ(list.totalSize(), 2u);
}
}  // namespace
