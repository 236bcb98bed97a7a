#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "service/ServiceClient.h"
#include "tests/service/undeletable.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;
using testsupport::makeBytes;
using testsupport::readFile;
using testsupport::TempDir;

namespace {

TEST(WipeAndDeleteFile, WritesEveryPassInMegabyteChunksWithOneByteValue) {
    TempDir dir;
    const fs::path file = dir.writeFile("big.bin", makeBytes(2'500'000));
    std::map<int, std::vector<size_t>> chunks;
    std::vector<bool> passUniform;
    const auto observe = [&](int pass, size_t bytes) {
        chunks[pass].push_back(bytes);
        if (chunks[pass].size() == 3) {
            // The whole file holds one byte value from 0 to 254 once a pass is written.
            const std::string content = readFile(file);
            passUniform.push_back(content.size() == 2'500'000 &&
                                  content.find_first_not_of(content[0]) == std::string::npos &&
                                  static_cast<unsigned char>(content[0]) != 255);
        }
    };
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(file.string(), observe));
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    ASSERT_EQ(chunks.size(), 10u);
    for (const auto& [pass, sizes] : chunks) {
        EXPECT_EQ(sizes, (std::vector<size_t>{1'024'000, 1'024'000, 452'000})) << "pass " << pass;
    }
    EXPECT_EQ(passUniform, std::vector<bool>(10, true));
}

TEST(WipeAndDeleteFile, DeletesAnEmptyFileWithoutWriting) {
    TempDir dir;
    const fs::path file = dir.writeFile("empty.txt", "");
    int writes = 0;
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(file.string(), [&](int, size_t) { ++writes; }));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(fs::exists(file));
}

TEST(WipeAndDeleteFile, RemovesASymbolicLinkAndLeavesItsTarget) {
    TempDir dir;
    const std::string original = makeBytes(5000);
    const fs::path target = dir.writeFile("target.bin", original);
    const fs::path link = dir / "link.bin";
    fs::create_symlink(target, link);
    int writes = 0;
    ASSERT_TRUE(CServiceClient::WipeAndDeleteFile(link.string(), [&](int, size_t) { ++writes; }));
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_EQ(readFile(target), original);
}

TEST(WipeAndDeleteFile, FileThatCannotBeOpenedForWritingFailsAndStays) {
    TempDir dir;
    servicetest::BusyFile busy(dir / "busy");
    const std::string original = readFile(busy.path());
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile(busy.path().string()));
    EXPECT_EQ(readFile(busy.path()), original);
}

TEST(WipeAndDeleteFile, FileInReadOnlyFolderIsNotRemoved) {
    TempDir dir;
    fs::create_directory(dir / "locked");
    const fs::path file = dir.writeFile("locked/kept.bin", makeBytes(3000));
    servicetest::LockedFolder lock(dir / "locked");
    if (!lock.locked()) {
        GTEST_SKIP() << "cannot make a folder read-only for root here";
    }
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile(file.string()));
    EXPECT_TRUE(fs::exists(file));
}

TEST(WipeAndDeleteFile, RefusesWhatIsNotARegularFile) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile(fifo.string()));  // must not block either
    EXPECT_TRUE(fs::exists(fifo));
    fs::create_directory(dir / "folder");
    EXPECT_FALSE(CServiceClient::WipeAndDeleteFile((dir / "folder").string()));
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

}  // namespace
