/*
 * Tests the two removal paths of the service: WipeAndDeleteFile, which overwrites a regular file
 * in passes and then unlinks it, and service_wipe::RemoveFile, which does the same for a file sent
 * earlier. Both report progress through an observer called with a pass number and a chunk size,
 * and return a FileProblem when they refuse. Each test builds its files in a TempDir. The
 * observer's call count proves that a refused file got no write at all, and reading the file back
 * proves its bytes stayed. RemoveFile gets the identity that plat::FactsOfPath took before the
 * change and must answer Changed when the file on disk no longer matches it.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "service/ServiceClient.h"
#include "service/wipe.h"
#include "tests/service/undeletable.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using Problem = CServiceClient::FileProblem;
using testsupport::makeBytes;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

// Counts the chunks written.
struct Writes {
    // Number of observer calls. Tests that expect a refusal assert it is still 0, meaning not one
    // chunk reached the file.
    int count = 0;
    CServiceClient::WipeObserver observer() {
        // The lambda captures this, so the Writes object must outlive the call it is handed to;
        // each test keeps it on the stack for the whole call.
        return [this](int, size_t) { ++count; };
    }
};

// A 2,500,000-byte file splits into chunks of 1,024,000 + 1,024,000 + 452,000 bytes, so each pass
// makes exactly three observer calls, and the third marks the end of a pass.
TEST(WipeAndDeleteFile, WritesEveryPassInMegabyteChunksWithOneByteValue) {
    TempDir dir;
    const fs::path file = dir.writeFile("big.bin", makeBytes(2'500'000));
    std::map<int, std::vector<size_t>> chunks;
    std::vector<bool> passUniform;
    std::set<unsigned char> values;
    // The test relies on the observer being called after each chunk is in the file, so that
    // reading the file on the third call sees the whole pass.
    const auto observe = [&](int pass, size_t bytes) {
        chunks[pass].push_back(bytes);
        if (chunks[pass].size() == 3) {
            // The whole file holds one byte value from 0 to 254 once a pass is written.
            const std::string content = readFile(file);
            // Three conditions: the size is unchanged (nothing was truncated or appended), every
            // byte equals the first, and that byte is never 255.
            passUniform.push_back(content.size() == 2'500'000 &&
                                  content.find_first_not_of(content[0]) == std::string::npos &&
                                  static_cast<unsigned char>(content[0]) != 255);
            // Collects the byte value of each pass, so the last expectation can show that the
            // passes did not all use one value.
            values.insert(static_cast<unsigned char>(content[0]));
        }
    };
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(file.string(), observe).Removed());
    // symlink_status also catches a leftover dangling link at the path, which plain exists would
    // report as absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    // The map is keyed by pass number, so ten keys means ten distinct passes were seen.
    ASSERT_EQ(chunks.size(), 10u);
    for (const auto& [pass, sizes] : chunks) {
        EXPECT_EQ(sizes, (std::vector<size_t>{1'024'000, 1'024'000, 452'000})) << "pass " << pass;
    }
    EXPECT_EQ(passUniform, std::vector<bool>(10, true));
    // One generator for the removal, each pass drawing its own value: ten draws of 255 values
    // are not all the same.
    EXPECT_GT(values.size(), 1u);
}

// A zero-byte file has no chunks to write, so the observer must never run, yet the file must still
// be removed.
TEST(WipeAndDeleteFile, DeletesAnEmptyFileWithoutWriting) {
    TempDir dir;
    const fs::path file = dir.writeFile("empty.txt", "");
    Writes writes;
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(file.string(), writes.observer()).Removed());
    EXPECT_EQ(writes.count, 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST(WipeAndDeleteFile, RemovesASymbolicLinkAndLeavesItsTarget) {
    TempDir dir;
    const std::string original = makeBytes(5000);
    const fs::path target = dir.writeFile("target.bin", original);
    const fs::path link = dir / "link.bin";
    fs::create_symlink(target, link);
    Writes writes;
    // Removing the link must not write through it: the count stays 0 and the target keeps its
    // original 5000 bytes.
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(link.string(), writes.observer()).Removed());
    EXPECT_EQ(writes.count, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(readFile(target), original);
}

// Content that other names share is not the user's to destroy: only the named link goes.
TEST(WipeAndDeleteFile, FileWithOtherHardLinksLosesOnlyThisName) {
    TempDir dir;
    const std::string original = makeBytes(70'000);
    const fs::path named = dir.writeFile("named.bin", original);
    const fs::path other = dir / "other.bin";
    fs::create_hard_link(named, other);
    Writes writes;
    // Removed() is not used here because the call reports OtherLinks even though it still unlinks
    // this one name.
    const auto result = CServiceClient::WipeAndDeleteFile(named.string(), writes.observer());
    EXPECT_EQ(result.problem, Problem::OtherLinks);
    EXPECT_EQ(writes.count, 0);
    EXPECT_FALSE(fs::exists(named));
    EXPECT_EQ(readFile(other), original);
}

TEST(WipeAndDeleteFile, FileAnotherSenderHoldsIsKeptIntact) {
    TempDir dir;
    const std::string original = makeBytes(30'000);
    const fs::path file = dir.writeFile("shared.bin", original);
    servicetest::LockHolder sender(file, false);
    // Without a held lock the InUse expectation would test nothing, so the test stops here if the
    // lock could not be taken.
    ASSERT_TRUE(sender.held());
    Writes writes;
    const auto result = CServiceClient::WipeAndDeleteFile(file.string(), writes.observer());
    EXPECT_EQ(result.problem, Problem::InUse);
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(readFile(file), original);
}

TEST(WipeAndDeleteFile, RunningProgramIsKeptAsInUse) {
    TempDir dir;
    servicetest::BusyFile busy(dir / "busy");
    const std::string original = readFile(busy.path());
    // No observer is passed, so the default argument is used; the content is compared with a read
    // taken before the call.
    EXPECT_EQ(CServiceClient::WipeAndDeleteFile(busy.path().string()).problem, Problem::InUse);
    EXPECT_EQ(readFile(busy.path()), original);
}

// Everything is checked before the first pass, so a file that cannot be deleted is not
// overwritten either.
TEST(WipeAndDeleteFile, FileInAFolderThatForbidsDeletingIsKeptIntact) {
    // Root bypasses the folder and file permission checks this test relies on. The test is
    // therefore rerun as an ordinary user, and this root run only returns.
    if (testsupport::RunsAsRoot()) {
        testsupport::RerunCurrentTestAsOrdinaryUser();
        return;
    }
    TempDir dir;
    const std::string original = makeBytes(3000);
    const fs::path inLocked = dir.writeFile("locked/kept.bin", original);
    // A folder with read and execute but no write allows no entry in it to be removed.
    fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    const fs::path readOnly = dir.writeFile("read-only.bin", original);
    // This file sits in a writable folder, so only its own mode forbids writing; both files must
    // still be refused before any pass.
    fs::permissions(readOnly, fs::perms::owner_read);
    for (const fs::path& file : {inLocked, readOnly}) {
        Writes writes;
        EXPECT_EQ(CServiceClient::WipeAndDeleteFile(file.string(), writes.observer()).problem,
                  Problem::NotPermitted)
            << file;
        EXPECT_EQ(writes.count, 0) << file;
        EXPECT_EQ(readFile(file), original) << file;
    }
}

// In a sticky folder such as /tmp only the owner of a file (or of the folder) may delete it,
// whatever the file's own mode says.
TEST(WipeAndDeleteFile, SomeoneElsesFileInAStickyFolderIsKeptIntact) {
    // The root run builds the setup and starts the ordinary-user child, passing the file path in
    // this variable; the child does the checks.
    constexpr const char* kFileVar = "VELKARI_TEST_STICKY_FILE";
    const std::string original = makeBytes(4000);
    if (testsupport::RunsAsRoot()) {
        // The folder and the file belong to root; both are open to everyone but the folder is
        // sticky.
        TempDir dir;
        // The outer folder is opened to everyone so the ordinary user can get through it to the
        // sticky folder.
        fs::permissions(dir.path(), fs::perms::all);
        fs::create_directory(dir / "sticky");
        fs::permissions(dir / "sticky", fs::perms::all | fs::perms::sticky_bit);
        const fs::path file = dir.writeFile("sticky/roots.bin", original);
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write |
                                  fs::perms::group_read | fs::perms::group_write |
                                  fs::perms::others_read | fs::perms::others_write);
        testsupport::RerunCurrentTestAsOrdinaryUser({{kFileVar, file.string()}});
        // Runs after the child has finished, so it confirms from the root side that the child's
        // attempt left the file untouched.
        EXPECT_EQ(readFile(file), original);
        return;
    }
    const char* file = std::getenv(kFileVar);
    // The variable is absent when the test runs directly as a non-root user, who cannot make a
    // file that belongs to someone else.
    if (!file) {
        GTEST_SKIP() << "needs root to make a file of another user";
    }
    // This proves the file's own mode allows writing, so NotPermitted can only come from the
    // sticky folder rule.
    ASSERT_EQ(::access(file, W_OK), 0);  // the file itself may be written
    Writes writes;
    EXPECT_EQ(CServiceClient::WipeAndDeleteFile(file, writes.observer()).problem,
              Problem::NotPermitted);
    EXPECT_EQ(writes.count, 0);
    EXPECT_EQ(readFile(file), original);
}

TEST(WipeAndDeleteFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    // Mode 0600 makes a FIFO; opening one to write it would wait for a reader, so a wipe that
    // tried it would hang the test.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile(fifo.string()).Removed());  // nor blocks
    EXPECT_TRUE(fs::exists(fifo));
    fs::create_directory(dir / "folder");
    // A directory is refused too and must still exist afterwards.
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile((dir / "folder").string()).Removed());
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

// Removal after an upload takes away only the file that was sent: the same device, inode, size
// and modification time as when the request began.
TEST(RemoveSentFile, FileThatChangedSinceItWasSentIsKeptAsItIsNow) {
    // Each case changes the file in one way after its identity was captured, and every case must
    // be seen as Changed.
    struct Case {
        const char* what;
        void (*change)(const fs::path& file);
    } const cases[] = {
        {"grown", [](const fs::path& f) { std::ofstream(f, std::ios::app) << "more"; }},
        {"rewritten, same size",
         [](const fs::path& f) {
             std::fstream(f, std::ios::in | std::ios::out | std::ios::binary) << "XX";
             // times[0] with UTIME_OMIT leaves the access time alone. times[1] sets the
             // modification time to 1,000,000,000 seconds after the epoch, so it differs from now
             // while the size stays 20,000.
             const timespec times[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
             ::utimensat(AT_FDCWD, f.c_str(), times, 0);
         }},
        {"replaced",
         [](const fs::path& f) {
             // Writing a copy and renaming it over the file gives the name a new inode with the
             // same bytes and size.
             const fs::path other = f.string() + ".new";
             std::ofstream(other, std::ios::binary) << readFile(f);
             fs::rename(other, f);
         }},
        {"gone", [](const fs::path& f) { fs::remove(f); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const fs::path file = dir.writeFile("sent.bin", makeBytes(20'000));
        // The identity is taken before the change, as it would be when the request began.
        const auto sent = plat::FactsOfPath(file.c_str(), true);
        ASSERT_TRUE(sent);
        c.change(file);
        // A snapshot of the content after the change, so the check can show RemoveFile left the
        // file exactly as it now is.
        const std::string now = readFile(file);
        Writes writes;
        EXPECT_EQ(service_wipe::RemoveFile(file.string(), sent->identity, writes.observer()),
                  Problem::Changed)
            << c.what;
        EXPECT_EQ(writes.count, 0) << c.what;
        EXPECT_EQ(readFile(file), now) << c.what;
    }
}

TEST(RemoveSentFile, UnchangedFileIsRemoved) {
    TempDir dir;
    const fs::path file = dir.writeFile("sent.bin", makeBytes(20'000));
    const auto sent = plat::FactsOfPath(file.c_str(), true);
    ASSERT_TRUE(sent);
    // An empty observer is accepted, and nullopt means no problem was reported and the file was
    // removed.
    EXPECT_EQ(service_wipe::RemoveFile(file.string(), sent->identity, {}), std::nullopt);
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
