// What stands at the settings path is not always a file this program wrote: FIFOs, links,
// folders, huge files, folders the user may not write. None of them blocks or is replaced; only
// a link to the user's own regular file is followed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

using plat::SettingsStore;
using testsupport::TempDir;

namespace {

// The settings file the parent test prepared, named to its ordinary-user child.
constexpr const char* kFileVar = "VELKARI_TEST_SETTINGS_FILE";

std::vector<std::string> NamesIn(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Hands `path` (and passage through `top`) to the ordinary user the child runs as when root.
void GiveToOrdinaryUser(const std::filesystem::path& top, const std::filesystem::path& path) {
    if (!testsupport::RunsAsRoot()) {
        return;
    }
    ASSERT_EQ(::chmod(top.c_str(), 0755), 0);
    ASSERT_EQ(::chown(path.c_str(), testsupport::kOrdinaryUserId, testsupport::kOrdinaryUserId), 0);
}

// What the settings file held before the ordinary user's program met it.
constexpr const char* kOldSettings = "[common]\nmailadrs=old@x\naxstok=old\n";

// The file at `file` still holds kOldSettings, and nothing was left beside it.
void ExpectKeptAlone(const std::filesystem::path& file) {
    EXPECT_EQ(testsupport::readFile(file), kOldSettings);
    EXPECT_EQ(NamesIn(file.parent_path()), std::vector<std::string>{file.filename().string()});
}

// Reads in the background and reports whether the read came back within a few seconds; a read
// stuck on a FIFO is released so that the test fails instead of hanging.
bool ReadsPromptly(const SettingsStore& store, const std::filesystem::path& fifo,
                   std::string& value) {
    auto read = std::async(std::launch::async, [&] { return store.MailAddress(); });
    const bool prompt = read.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!prompt) {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
        ::close(fd);
    }
    value = read.get();
    return prompt;
}

}  // namespace

TEST(SettingsFiles, FifoIsNeverReadNorReplaced) {
    TempDir dir;
    const auto path = dir / "s.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    SettingsStore store(path);
    std::string value = "unset";
    EXPECT_TRUE(ReadsPromptly(store, path, value));
    EXPECT_EQ(value, "");
    EXPECT_FALSE(store.StoreAccount("m@x", "t"));
    EXPECT_TRUE(std::filesystem::is_fifo(std::filesystem::symlink_status(path)));
    EXPECT_EQ(NamesIn(dir.path()), std::vector<std::string>{"s.ini"});
}

// A configuration kept in a dotfiles folder: the link is followed to the user's own regular
// file, which is replaced beside itself; the link stays a link and the folder keeps its mode.
TEST(SettingsFiles, SymbolicLinkToTheUsersOwnFileIsFollowed) {
    TempDir dir;
    std::filesystem::create_directory(dir / "dotfiles");
    ASSERT_EQ(::chmod((dir / "dotfiles").c_str(), 0755), 0);
    const auto real = dir.writeFile("dotfiles/velkari.ini", kOldSettings);
    std::filesystem::create_directory(dir / "config");
    const auto link = dir / "config/s.ini";
    std::filesystem::create_symlink("../dotfiles/velkari.ini", link);
    SettingsStore store(link);
    EXPECT_EQ(store.MailAddress(), "old@x");
    ASSERT_TRUE(store.StoreAccount("new@x", "new"));
    EXPECT_EQ(store.MailAddress(), "new@x");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "../dotfiles/velkari.ini");
    EXPECT_EQ(testsupport::readFile(real), "[common]\nmailadrs=new@x\naxstok=new\n");
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(dir / "dotfiles").permissions() & std::filesystem::perms::all,
              std::filesystem::perms(0755));
    EXPECT_EQ(NamesIn(dir / "dotfiles"), std::vector<std::string>{"velkari.ini"});
}

// Links that lead nowhere, to a folder, or to another user's file are never followed: they read
// as nothing and are never written through.
TEST(SettingsFiles, OtherSymbolicLinksAreNeverFollowedNorReplaced) {
    const std::string target = "[common]\nmailadrs=target@x\naxstok=t\n";
    enum class Target { Missing, Folder, OtherUsersFile };
    for (const Target kind : {Target::Missing, Target::Folder, Target::OtherUsersFile}) {
        if (kind == Target::OtherUsersFile && !testsupport::RunsAsRoot()) {
            continue;  // only root can give a file away
        }
        SCOPED_TRACE(static_cast<int>(kind));
        TempDir dir;
        const auto real = dir / "real.ini";
        if (kind == Target::Folder) {
            std::filesystem::create_directory(real);
        } else if (kind == Target::OtherUsersFile) {
            dir.writeFile("real.ini", target);
            ASSERT_EQ(
                ::chown(real.c_str(), testsupport::kOrdinaryUserId, testsupport::kOrdinaryUserId),
                0);
        }
        const auto link = dir / "s.ini";
        std::filesystem::create_symlink(real, link);
        SettingsStore store(link);
        EXPECT_EQ(store.MailAddress(), "");
        EXPECT_FALSE(store.StoreAccount("m@x", "t"));
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_EQ(std::filesystem::exists(real), kind != Target::Missing);
        if (kind == Target::OtherUsersFile) {
            EXPECT_EQ(testsupport::readFile(real), target);
        }
    }
}

TEST(SettingsFiles, FolderOrDeviceAtThePathReadsAsDefault) {
    TempDir dir;
    std::filesystem::create_directory(dir / "s.ini");
    SettingsStore folder(dir / "s.ini");
    EXPECT_EQ(folder.Read("common", "mailadrs", "def"), "def");
    EXPECT_FALSE(folder.StoreAccount("m@x", "t"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "s.ini"));
    // An endless device would never end a read.
    EXPECT_EQ(SettingsStore("/dev/zero").Read("common", "mailadrs", "def"), "def");
}

TEST(SettingsFiles, OversizedFileReadsAsDefaultAndIsNotReplaced) {
    TempDir dir;
    const std::string huge = "[common]\nmailadrs=m@x\naxstok=t\n;" + std::string(2 << 20, 'x');
    const auto file = dir.writeFile("s.ini", huge);
    SettingsStore store(file);
    EXPECT_EQ(store.MailAddress(), "");
    EXPECT_FALSE(store.StoreAccount("new@x", "t"));
    EXPECT_EQ(std::filesystem::file_size(file), huge.size());
}

TEST(SettingsFiles, UnwritableFolderKeepsTheOldFile) {
    if (testsupport::IsOrdinaryUserRun()) {
        const SettingsStore store(std::getenv(kFileVar));
        EXPECT_FALSE(store.StoreAccount("new@x", "new"));
        EXPECT_FALSE(store.Write("common", "axstok", "new"));
        EXPECT_EQ(store.MailAddress(), "old@x");
        return;
    }
    TempDir dir;
    const auto file = dir.writeFile("cfg/s.ini", kOldSettings);
    const auto folder = file.parent_path();
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    GiveToOrdinaryUser(dir.path(), folder);
    GiveToOrdinaryUser(dir.path(), file);
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);

    testsupport::RerunCurrentTestAsOrdinaryUser({{kFileVar, file.string()}});
    ASSERT_EQ(::chmod(folder.c_str(), 0700), 0);
    ExpectKeptAlone(file);
}

TEST(SettingsFiles, UnreadableFileReadsAsDefaultAndIsNotReplaced) {
    if (testsupport::IsOrdinaryUserRun()) {
        const SettingsStore store(std::getenv(kFileVar));
        EXPECT_EQ(store.Read("common", "mailadrs", "def"), "def");
        EXPECT_FALSE(store.StoreAccount("new@x", "new"));
        return;
    }
    TempDir dir;
    const auto file = dir.writeFile("cfg/s.ini", kOldSettings);
    const auto folder = file.parent_path();
    ASSERT_EQ(::chmod(file.c_str(), 0000), 0);
    GiveToOrdinaryUser(dir.path(), folder);  // the folder is the user's, the file is not

    testsupport::RerunCurrentTestAsOrdinaryUser({{kFileVar, file.string()}});
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ExpectKeptAlone(file);
}

TEST(SettingsFiles, OpenFolderIsMadePrivate) {
    TempDir dir;
    std::filesystem::create_directory(dir / "open");
    ASSERT_EQ(::chmod((dir / "open").c_str(), 0755), 0);
    EXPECT_TRUE(SettingsStore(dir / "open/s.ini").StoreAccount("m@x", "t"));
    struct stat st {};
    ASSERT_EQ(::stat((dir / "open").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_EQ(::stat((dir / "open/s.ini").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}
