/*
 * Checks the shell SettingsStore against real files in a temporary folder. The tests cover
 * defaults when the file is missing or unreadable, and round trips read back by a second store on
 * the same path. They also check the permission bits of the file and its folder, that clearing
 * leaves empty keys, and where the default file is placed. Each test builds its own TempDir.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/shell/settings.h"
#include "tests/support/temp_dir.h"

using shell::SettingsStore;
using testsupport::TempDir;

namespace {

mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    // Keeps only the permission bits, setuid, setgid and sticky included, so file type bits do not
    // disturb a comparison with 0600. A failed stat yields 0, which fails any mode check instead
    // of throwing.
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

}  // namespace

TEST(Settings, MissingFileReadsDefaults) {
    TempDir dir;
    // The cfg folder does not exist, so reading must work without the folder or the file being
    // there.
    SettingsStore store(dir / "cfg/velkariuploader.ini");
    EXPECT_EQ(store.MailAddress(), "");
    EXPECT_EQ(store.AccessToken(), "");
    EXPECT_EQ(store.Read("common", "other", "fallback"), "fallback");
    EXPECT_FALSE(store.IsAccountConfigured());
}

TEST(Settings, RoundTripJapaneseAddressWithPrivateModes) {
    TempDir dir;
    const auto file = dir / "Quillmark/velkariuploader/velkariuploader.ini";
    SettingsStore store(file);
    store.StoreAccount("山田.太郎@例え.jp", "tok=en;1");
    // A second store on the same file sees the write: nothing is cached.
    SettingsStore other(file);
    EXPECT_EQ(other.MailAddress(), "山田.太郎@例え.jp");
    EXPECT_EQ(other.AccessToken(), "tok=en;1");
    EXPECT_TRUE(other.IsAccountConfigured());
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    store.Write("common", "axstok", "second");
    EXPECT_EQ(ModeOf(file), 0600u);
}

TEST(Settings, ClearingWritesEmptyValues) {
    TempDir dir;
    SettingsStore store(dir / "s.ini");
    store.StoreAccount("a@b", "t");
    store.ClearAccount();
    EXPECT_EQ(store.MailAddress(), "");
    EXPECT_EQ(store.AccessToken(), "");
    // The values still exist, empty: clearing never deletes them.
    const std::string text = testsupport::readFile(dir / "s.ini");
    EXPECT_NE(text.find("mailadrs="), std::string::npos);
    EXPECT_NE(text.find("axstok="), std::string::npos);
    EXPECT_FALSE(store.IsAccountConfigured());
}

TEST(Settings, CorruptOrEmptyFileReadsDefaultsAndCanBeRewritten) {
    // The second entry is given an explicit length of 12 so its leading NUL byte stays in the
    // string instead of ending it.
    const std::string bad[] = {"", std::string("\0\xff\xfe[common\n=\n\x01", 12),
                               "[common]\nmailadrs=\"unterminated\n"};
    for (const auto& bytes : bad) {
        TempDir dir;
        const auto file = dir.writeFile("s.ini", bytes);
        SettingsStore store(file);
        EXPECT_NO_THROW(store.MailAddress());
        EXPECT_FALSE(store.IsAccountConfigured());
        store.StoreAccount("x@y", "tok");
        EXPECT_EQ(store.AccessToken(), "tok");
    }
}

TEST(Settings, DefaultFileFollowsXdgConfigHome) {
    TempDir dir;
    // Overwrites any value from the environment and removes it afterwards; an earlier value is not
    // restored.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(SettingsStore::DefaultFile(),
              dir.path() / "Quillmark/velkariuploader/velkariuploader.ini");
    unsetenv("XDG_CONFIG_HOME");
}
