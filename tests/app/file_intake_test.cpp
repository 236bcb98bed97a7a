/*
 * Tests the upload intake checks. TotalUploadSize sums the sizes of the given paths: folders count
 * 0, links are followed and missing paths add nothing. CheckTotalUploadSize accepts totals below
 * 524,288,000 bytes. CheckFileIntake returns a message id, or 0 when the files are accepted,
 * checking the account first, then the file count, then the size. Sparse files give large sizes
 * without writing data.
 */
#include "app/file_intake.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "res/strings.h"
#include "tests/support/temp_dir.h"

using testsupport::TempDir;

namespace {

// A sparse file of `size` bytes: the size counts, no blocks are written.
std::string sparseFile(const TempDir& dir, const std::string& name, uint64_t size) {
    const auto path = dir.writeFile(name, "");
    std::filesystem::resize_file(path, size);
    return path.string();
}

// Each case gets its own temporary settings file, so only that case's mail and token are stored.
struct Account {
    TempDir dir;
    shell::SettingsStore settings{dir / "velkariuploader.ini"};
};

}  // namespace

TEST(FileIntake, TotalSizeBoundary) {
    TempDir dir;
    const auto a = sparseFile(dir, "a.bin", 300'000'000);
    const auto below = sparseFile(dir, "b.bin", 224'287'999);
    const auto exact = sparseFile(dir, "c.bin", 224'288'000);
    // 300,000,000 + 224,287,999 = 524,287,999, one byte under the limit; swapping in 224,288,000
    // reaches exactly 524,288,000, which is refused.
    EXPECT_EQ(app::TotalUploadSize({a, below}), 524'287'999u);
    EXPECT_TRUE(app::CheckTotalUploadSize({a, below}));
    EXPECT_FALSE(app::CheckTotalUploadSize({a, exact}));
    // An empty list totals 0 and passes.
    EXPECT_TRUE(app::CheckTotalUploadSize({}));
    // Sizes beyond 32 bits add up without wrapping.
    const auto big = sparseFile(dir, "big.bin", 4'294'967'296 + 5);
    EXPECT_EQ(app::TotalUploadSize({big, a}), 4'294'967'301u + 300'000'000u);
    EXPECT_FALSE(app::CheckTotalUploadSize({big}));
}

TEST(FileIntake, FoldersLinksAndMissingPaths) {
    TempDir dir;
    const auto file = sparseFile(dir, "f.bin", 1000);
    std::filesystem::create_directory(dir / "folder");
    // The folder holds 600,000,000 bytes, yet adds 0 to the total.
    sparseFile(dir, "folder/inside.bin", 600'000'000);  // a folder counts 0, whatever it holds
    std::filesystem::create_symlink(file, dir / "link");
    EXPECT_EQ(app::TotalUploadSize({(dir / "folder").string()}), 0u);
    EXPECT_EQ(app::TotalUploadSize({(dir / "link").string()}), 1000u);
    EXPECT_EQ(app::TotalUploadSize({(dir / "missing").string(), file}), 1000u);
}

TEST(FileIntake, ChecksInOrder) {
    TempDir files;
    std::vector<std::string> ten;
    for (int i = 0; i < 10; ++i) {
        ten.push_back(sparseFile(files, "f" + std::to_string(i), 1));
    }
    auto eleven = ten;
    eleven.push_back(sparseFile(files, "f10", 1));
    const std::vector<std::string> huge{sparseFile(files, "huge", 524'288'000)};
    auto elevenHuge = huge;
    // Eleven copies of the huge path exceed both the count and the size limits, so getting the
    // count message shows the count is checked first.
    elevenHuge.resize(11, huge.front());

    struct Case {
        const char* what;
        std::string mail, token;
        std::vector<std::string> paths;
        unsigned message;
    };
    const Case cases[] = {
        {"no account", "", "", ten, IDS_ERR_NO_ACCOUNT},
        {"mail without token", "user@example.jp", "", ten, IDS_ERR_NO_ACCOUNT},
        {"token without mail", "", "tok", ten, IDS_ERR_NO_ACCOUNT},
        {"ten files", "user@example.jp", "tok", ten, 0},
        {"eleven files", "user@example.jp", "tok", eleven, IDS_ERR_TOO_MANY_FILES},
        {"count before size", "user@example.jp", "tok", elevenHuge, IDS_ERR_TOO_MANY_FILES},
        {"too large", "user@example.jp", "tok", huge, IDS_ERR_TOO_LARGE},
        {"nothing", "user@example.jp", "tok", {}, 0},
    };
    for (const auto& c : cases) {
        Account account;
        account.settings.StoreAccount(c.mail, c.token);
        // 0 means no refusal, as in the "ten files" and empty "nothing" cases.
        EXPECT_EQ(app::CheckFileIntake(account.settings, c.paths), c.message) << c.what;
    }
}
