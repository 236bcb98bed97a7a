#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "res/strings.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/upload_files.h"

namespace {

using testsupport::TempDir;
using uilogic::UploadFileList;

// A sparse file of `size` bytes: big sizes without writing the bytes.
std::string SparseFile(const TempDir& dir, const std::string& name, uint64_t size) {
    const auto path = dir.writeFile(name, "").string();
    EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(size)), 0) << path;
    return path;
}

std::vector<std::string> SmallFiles(const TempDir& dir, const std::string& prefix, int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        paths.push_back(dir.writeFile(prefix + std::to_string(i), "x").string());
    }
    return paths;
}

TEST(UploadFilesTest, EntryShowsTheNameAfterTheLastSlashAndTheSize) {
    TempDir dir;
    const auto pdf = SparseFile(dir, "report.pdf", 2621440);
    EXPECT_EQ(uilogic::FormatFileEntry(pdf), "report.pdf (2.5Mbyte)");
    // A backslash is part of a Linux file name, and multibyte names are kept whole.
    const auto odd = dir.writeFile("表\\示.txt", "abc").string();
    EXPECT_EQ(uilogic::FormatFileEntry(odd), "表\\示.txt (3.0byte)");
    EXPECT_EQ(uilogic::FileDisplayName("plain"), "plain");
    // A folder and a vanished file count 0.
    EXPECT_EQ(uilogic::FormatFileEntry(dir.path().string()),
              dir.path().filename().string() + " (0.0byte)");
    EXPECT_EQ(uilogic::FormatFileEntry((dir / "gone").string()), "gone (0.0byte)");
}

TEST(UploadFilesTest, CountLimitAtTen) {
    TempDir dir;
    UploadFileList list;
    for (const auto& p : SmallFiles(dir, "a", 9)) {
        list.Add(p);
    }
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "b", 2)), IDS_ERR_TOO_MANY_FILES);
    EXPECT_EQ(list.files().size(), 9u);
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "c", 1)), 0u);
    EXPECT_EQ(list.files().size(), 10u);
    EXPECT_EQ(list.AddChecked(SmallFiles(dir, "d", 1)), IDS_ERR_TOO_MANY_FILES);
    EXPECT_EQ(list.files().size(), 10u);
    EXPECT_EQ(list.totalSize(), 10u);
}

TEST(UploadFilesTest, ByteLimitAcceptsExactly500MiBAndRefusesOneMore) {
    TempDir dir;
    UploadFileList list;
    list.Add(SparseFile(dir, "first", 300'000'000));
    const auto rest = SparseFile(dir, "rest", uilogic::kMaxUploadBytes - 300'000'000);
    const auto oneMore = SparseFile(dir, "rest1", uilogic::kMaxUploadBytes - 300'000'000 + 1);

    EXPECT_EQ(list.AddChecked({oneMore}), IDS_ERR_CANNOT_ADD);
    EXPECT_EQ(list.files().size(), 1u);
    EXPECT_EQ(list.totalSize(), 300'000'000u);

    EXPECT_EQ(list.AddChecked({rest}), 0u);
    EXPECT_EQ(list.totalSize(), uilogic::kMaxUploadBytes);
    EXPECT_EQ(list.files()[1].entry, "rest (213.9Mbyte)");

    const auto empty = dir.writeFile("empty", "").string();
    EXPECT_EQ(list.AddChecked({empty}), 0u);  // 0 bytes more still fits
    const auto one = dir.writeFile("one", "1").string();
    EXPECT_EQ(list.AddChecked({one}), IDS_ERR_CANNOT_ADD);
    EXPECT_EQ(list.paths(), (std::vector<std::string>{(dir / "first").string(), rest, empty}));
}

TEST(UploadFilesTest, CountIsCheckedBeforeSizesAndHugeSizesDoNotWrap) {
    // Too many files: 301 even though they are also too big.
    EXPECT_EQ(uilogic::CheckFilesToAdd(8, 0, {uilogic::kMaxUploadBytes + 1, 1, 1}),
              IDS_ERR_TOO_MANY_FILES);
    // A size near 2^64 must not wrap the sum round to something small.
    EXPECT_EQ(uilogic::CheckFilesToAdd(1, 10, {UINT64_MAX - 5}), IDS_ERR_CANNOT_ADD);
    EXPECT_EQ(uilogic::CheckFilesToAdd(0, 0, std::vector<uint64_t>(10, 52'428'800)), 0u);
}

TEST(UploadFilesTest, TotalSizeCountsFilesThroughLinksAndFoldersAsNothing) {
    TempDir dir;
    const auto a = SparseFile(dir, "a.bin", 300'000'000);
    // Sizes beyond 32 bits add up without wrapping, and a sum beyond 64 bits stops at the top.
    const auto big = SparseFile(dir, "big.bin", 4'294'967'296 + 5);
    EXPECT_EQ(uilogic::TotalUploadSize({big, a}), 4'294'967'301u + 300'000'000u);
    std::filesystem::create_directory(dir / "folder");
    SparseFile(dir, "folder/inside.bin", 600'000'000);  // a folder counts 0, whatever it holds
    std::filesystem::create_symlink(a, dir / "link");
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "folder").string()}), 0u);
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "link").string()}), 300'000'000u);
    EXPECT_EQ(uilogic::TotalUploadSize({(dir / "missing").string(), a}), 300'000'000u);
    EXPECT_EQ(uilogic::TotalUploadSize({}), 0u);
}

// The main window's checks in their order: account, count (before any size), total below
// 524,288,000 bytes.
TEST(UploadFilesTest, MainWindowIntakeChecksInOrder) {
    TempDir dir;
    std::vector<std::string> ten = SmallFiles(dir, "f", 10);
    auto eleven = ten;
    eleven.push_back(dir.writeFile("f10", "x").string());
    const auto a = SparseFile(dir, "a.bin", 300'000'000);
    const auto below = SparseFile(dir, "below.bin", 224'287'999);
    const auto exact = SparseFile(dir, "exact.bin", 224'288'000);
    std::vector<std::string> elevenHuge(11, SparseFile(dir, "huge", uilogic::kMaxUploadBytes));

    struct Case {
        const char* what;
        bool account;
        std::vector<std::string> paths;
        unsigned message;
    };
    const Case cases[] = {
        {"no account", false, ten, IDS_ERR_NO_ACCOUNT},
        {"ten files", true, ten, 0},
        {"eleven files", true, eleven, IDS_ERR_TOO_MANY_FILES},
        {"count before size", true, elevenHuge, IDS_ERR_TOO_MANY_FILES},
        {"524,287,999 bytes", true, {a, below}, 0},
        {"524,288,000 bytes", true, {a, exact}, IDS_ERR_TOO_LARGE},
        {"nothing", true, {}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uilogic::CheckMainWindowIntake(c.account, c.paths), c.message) << c.what;
    }
}

}  // namespace
