// A write killed between making its temporary file and renaming it leaves that file behind;
// the next write removes it, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> SortedNamesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(SettingsTemporaries, NextWriteRemovesWhatAKilledWriteLeft) {
    testsupport::TempDir dir;
    const plat::SettingsStore store(dir / "velkariuploader.ini");
    ASSERT_TRUE(store.StoreAccount("a@example.jp", "token-a"));

    // Left by killed writes: the file's own temporary names.
    dir.writeFile(".velkariuploader.ini.0123456789ab", "[common]\nmailadrs=half");
    dir.writeFile(".velkariuploader.ini.ffffffffffff", "");
    // Not ours: other names, a different length, upper case, a folder of a matching name.
    const std::vector<std::string> kept = {
        ".other.ini.0123456789ab", ".velkariuploader.ini.0123456789a",
        ".velkariuploader.ini.0123456789AB", "velkariuploader.ini.0123456789ab"};
    for (const auto& name : kept) {
        dir.writeFile(name, "keep");
    }
    std::filesystem::create_directory(dir / ".velkariuploader.ini.aaaaaaaaaaaa");

    ASSERT_TRUE(store.StoreAccount("b@example.jp", "token-b"));
    auto expected = kept;
    expected.push_back(".velkariuploader.ini.aaaaaaaaaaaa");
    expected.push_back("velkariuploader.ini");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(SortedNamesIn(dir.path()), expected);
    EXPECT_EQ(store.MailAddress(), "b@example.jp");
    EXPECT_EQ(store.AccessToken(), "token-b");
}
