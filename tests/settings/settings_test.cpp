/*
 * Tests SettingsStore on real files in a TempDir. The cases cover defaults for a missing or
 * corrupt file, account values kept with owner-only modes, replacement of the file by rename,
 * keeping of groups and keys it did not write, the default path from XDG_CONFIG_HOME, and two
 * threads writing at once. Every read goes back to the file, so a second store on the same path
 * sees the first one's writes. The helpers stat paths directly, so the checks do not depend on the
 * store's own view of the file.
 */
#include "platform/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_dir.h"

using plat::SettingsStore;
using testsupport::TempDir;

namespace {

// Permission bits including setuid, setgid and sticky. A failed stat gives 0, so a missing path
// fails any equality check against 0600 or 0700.
mode_t ModeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// 0 when stat fails, so a comparison with a missing file's inode does not crash the test.
ino_t InodeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Directory order is unspecified; tests only compare the result with a list of one name.
std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace

TEST(Settings, MissingFileReadsDefaults) {
    TempDir dir;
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
    EXPECT_TRUE(store.StoreAccount("山田.太郎@例え.jp", "tok=en;1"));
    // A second store on the same file sees the write: nothing is cached.
    SettingsStore other(file);
    EXPECT_EQ(other.MailAddress(), "山田.太郎@例え.jp");
    EXPECT_EQ(other.AccessToken(), "tok=en;1");
    EXPECT_TRUE(other.IsAccountConfigured());
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(ModeOf(file.parent_path()), 0700u);
    // Folders the store makes are private too.
    EXPECT_EQ(ModeOf(file.parent_path().parent_path()), 0700u);
    // A single-key Write must keep the mode and leave the other account value intact.
    EXPECT_TRUE(store.Write("common", "axstok", "second"));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_EQ(other.AccessToken(), "second");
    EXPECT_EQ(other.MailAddress(), "山田.太郎@例え.jp");
}

TEST(Settings, ClearingWritesEmptyValues) {
    TempDir dir;
    SettingsStore store(dir / "s.ini");
    EXPECT_TRUE(store.StoreAccount("a@b", "t"));
    EXPECT_TRUE(store.ClearAccount());
    EXPECT_EQ(store.MailAddress(), "");
    EXPECT_EQ(store.AccessToken(), "");
    // The values still exist, empty: clearing never deletes them.
    const std::string text = testsupport::readFile(dir / "s.ini");
    EXPECT_NE(text.find("mailadrs="), std::string::npos);
    EXPECT_NE(text.find("axstok="), std::string::npos);
    EXPECT_EQ(store.Read("common", "mailadrs", "absent"), "");
    EXPECT_FALSE(store.IsAccountConfigured());
}

TEST(Settings, CorruptOrEmptyFileReadsDefaultsAndCanBeRewritten) {
    // The length is given explicitly because the text starts with a NUL, which would otherwise end
    // it at once.
    const std::string bad[] = {"", std::string("\0\xff\xfe[common\n=\n\x01", 12),
                               "[common]\nmailadrs=\"unterminated\n",
                               "[common]\nmailadrs=m\naxstok=t\n[unclosed\n"};
    for (const auto& bytes : bad) {
        TempDir dir;
        const auto file = dir.writeFile("s.ini", bytes);
        SettingsStore store(file);
        // Reading a corrupt file must not throw; the store treats it as holding no account.
        EXPECT_NO_THROW(store.MailAddress());
        EXPECT_FALSE(store.IsAccountConfigured());
        EXPECT_TRUE(store.StoreAccount("x@y", "tok"));
        EXPECT_EQ(store.MailAddress(), "x@y");
        EXPECT_EQ(store.AccessToken(), "tok");
    }
}

TEST(Settings, DefaultFileFollowsXdgConfigHome) {
    TempDir dir;
    // Overwrite is set to 1 so any value left in the environment is replaced.
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(SettingsStore::DefaultFile(),
              dir.path() / "Quillmark/velkariuploader/velkariuploader.ini");
    // A relative XDG_CONFIG_HOME is ignored, as the base directory rules say.
    const char* home = std::getenv("HOME");
    setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    // The fallback is checked only when HOME is an absolute path, since a relative HOME gives no
    // usable fallback.
    if (home && *home == '/') {
        EXPECT_EQ(SettingsStore::DefaultFile(), std::filesystem::path(home) /
                                                    ".config/Quillmark/velkariuploader/"
                                                    "velkariuploader.ini");
    }
    // Cleared so later tests in the same process do not see this folder.
    unsetenv("XDG_CONFIG_HOME");
}

TEST(Settings, StoreAccountReplacesTheFileOnceWithBothValues) {
    TempDir dir;
    const auto file = dir.writeFile("cfg/velkariuploader.ini", "[common]\nmailadrs=old@x\n");
    const ino_t before = InodeOf(file);
    SettingsStore store(file);
    EXPECT_TRUE(store.StoreAccount("new@x", "new-token"));
    // A new file took the old one's name (nothing was rewritten in place), and no temporary
    // file is left beside it.
    EXPECT_NE(InodeOf(file), before);
    EXPECT_EQ(NamesIn(dir / "cfg"), std::vector<std::string>{"velkariuploader.ini"});
    // The exact text shows both values were written in a single replacement, mailadrs before
    // axstok, with no leftover line.
    EXPECT_EQ(testsupport::readFile(file), "[common]\nmailadrs=new@x\naxstok=new-token\n");
}

TEST(Settings, OtherGroupsAndKeysAreKept) {
    TempDir dir;
    const auto file =
        dir.writeFile("s.ini",
                      "; written by hand\n"
                      "[General]\ntop=1\n\n"
                      "[other]\nquoted=\"a,b\"\nlist=a, b\nvariant=@Variant(\\0\\0\\0\\x7f)\n\n"
                      "[common]\nmailadrs=old\nextra=\"  spaced  \"\n");
    SettingsStore store(file);
    EXPECT_TRUE(store.StoreAccount("m@x", "t"));
    // The [General] group is the root, read with an empty section name.
    EXPECT_EQ(store.Read("", "top"), "1");
    EXPECT_EQ(store.Read("other", "quoted"), "a,b");
    EXPECT_EQ(store.Read("common", "extra"), "  spaced  ");
    EXPECT_EQ(store.MailAddress(), "m@x");
    // Values that are not plain texts stay exactly as they were written.
    const std::string text = testsupport::readFile(file);
    // A list and a variant cannot be read as plain text, so the rewrite must copy their raw lines
    // byte for byte.
    EXPECT_NE(text.find("\nlist=a, b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nvariant=@Variant(\\0\\0\\0\\x7f)\n"), std::string::npos) << text;
    // The old mail address must be replaced, not kept beside the new one.
    EXPECT_EQ(text.find("mailadrs=old"), std::string::npos) << text;
}

// The windows and the command-line tool may write at the same moment: neither update is lost.
TEST(Settings, ConcurrentWritersKeepEachOthersValues) {
    TempDir dir;
    const auto file = dir / "s.ini";
    // Twenty writes per thread. Each writer ends on the value "20", so a lost update shows up as a
    // smaller number or a missing key.
    constexpr int kRounds = 20;
    auto writer = [&](const std::string& key) {
        SettingsStore store(file);
        for (int i = 1; i <= kRounds; ++i) {
            EXPECT_TRUE(store.Write("common", key, std::to_string(i)));
        }
    };
    // Each thread makes its own store on the same path, as separate processes would.
    std::thread a(writer, "a");
    std::thread b(writer, "b");
    a.join();
    b.join();
    SettingsStore store(file);
    EXPECT_EQ(store.Read("common", "a"), std::to_string(kRounds));
    EXPECT_EQ(store.Read("common", "b"), std::to_string(kRounds));
    // No temporary file from either writer may be left in the folder.
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"s.ini"});
}
