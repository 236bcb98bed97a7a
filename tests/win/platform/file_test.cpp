// The file functions over the system's own: sharing, locks, write-through and UTF-8 names.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::TempDir;

// Closes the handle on every way out of a test, including a failed ASSERT. Copying is deleted, so
// one handle cannot be closed by two wrappers. ok() compares with kInvalidFile, so the result of a
// failed open can be wrapped and then checked.
class OpenFile {
public:
    explicit OpenFile(plat::FileHandle h) : m_h(h) {}
    ~OpenFile() { plat::CloseFile(m_h); }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    plat::FileHandle get() const { return m_h; }
    bool ok() const { return m_h != plat::kInvalidFile; }

private:
    plat::FileHandle m_h;
};

TEST(WinFile, ReadsARegularFileWholeAndRefusesAFolder) {
    TempDir dir;
    const std::string bytes = testsupport::makeBytes(70000, 3);
    const auto path = dir.writeFile("data.bin", bytes);
    OpenFile file(plat::OpenFileForRead(path.string().c_str()));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(plat::FileSize(file.get()), bytes.size());
    // The buffer is ten bytes longer than the file, so the count ReadFile returns shows that it
    // stops at end of file rather than filling the buffer.
    std::string read(bytes.size() + 10, '\0');
    EXPECT_EQ(plat::ReadFile(file.get(), read.data(), read.size()), bytes.size());
    read.resize(bytes.size());
    EXPECT_EQ(read, bytes);
    // After rewinding, a one-byte read must give the file's first byte again.
    ASSERT_TRUE(plat::RewindFile(file.get()));
    char first = 0;
    EXPECT_EQ(plat::ReadFile(file.get(), &first, 1), 1u);
    EXPECT_EQ(first, bytes[0]);

    // Opening the folder itself for reading must fail. A missing name must fail too, with the last
    // system error equal to the errno value ENOENT.
    EXPECT_EQ(plat::OpenFileForRead(dir.path().string().c_str()), plat::kInvalidFile);
    EXPECT_EQ(plat::OpenFileForRead((dir / "missing").string().c_str()), plat::kInvalidFile);
    EXPECT_EQ(plat::LastSystemError(), static_cast<uint32_t>(ENOENT));
}

TEST(WinFile, NamesAreUtf8WhateverTheAnsiCodePage) {
    TempDir dir;
    const std::string name = "\xE9\x80\x81\xE4\xBF\xA1 \xE3\x83\x86\xE3\x82\xB9\xE3\x83\x88.txt";
    // The file is created through a u8string path so that its name is taken as UTF-8. The layer
    // then receives the same bytes as a plain char string.
    const auto path = dir.path() / std::filesystem::path(std::u8string(name.begin(), name.end()));
    std::ofstream(path, std::ios::binary) << "kana";
    // The backslash is joined by hand, so the char path holds the raw UTF-8 bytes of the name.
    const std::string utf8 = dir.path().string() + "\\" + name;
    OpenFile file(plat::OpenFileForRead(utf8.c_str()));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(plat::FileSize(file.get()), 4u);
    EXPECT_EQ(plat::FileBaseName(utf8), name);
}

// Either slash kind, or a drive colon, ends the folder part. A path that ends in a separator has
// an empty base name.
TEST(WinFile, BaseNameTakesEitherSeparator) {
    const struct {
        const char* path;
        const char* base;
    } cases[] = {
        {"C:\\Users\\me\\a.txt", "a.txt"}, {"C:/Users/me/b.txt", "b.txt"},
        {"dir\\sub/c.txt", "c.txt"},       {"C:d.txt", "d.txt"},
        {"plain.txt", "plain.txt"},        {"C:\\folder\\", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::FileBaseName(c.path), c.base) << c.path;
    }
}

TEST(WinFile, AFileBeingSentIsNotOverwrittenAndIsReportedInUse) {
    TempDir dir;
    const auto path = dir.writeFile("sent.bin", "content").string();
    OpenFile sender(plat::OpenFileForRead(path.c_str()));
    ASSERT_TRUE(sender.ok());
    // With a shared lock held, a second reader can still open the file and take its own shared
    // lock, but opening for overwrite fails and reports ETXTBSY.
    ASSERT_TRUE(plat::TryLockFile(sender.get(), plat::FileLock::Shared));

    // A second sender shares it.
    OpenFile second(plat::OpenFileForRead(path.c_str()));
    ASSERT_TRUE(second.ok());
    EXPECT_TRUE(plat::TryLockFile(second.get(), plat::FileLock::Shared));

    // Removal cannot even open it for writing, and says why.
    EXPECT_EQ(plat::OpenFileForOverwrite(path.c_str()), plat::kInvalidFile);
    EXPECT_EQ(plat::LastSystemError(), static_cast<uint32_t>(ETXTBSY));
}

TEST(WinFile, AnExclusiveLockRefusesEveryOtherLock) {
    TempDir dir;
    const auto path = dir.writeFile("locked.bin", "content").string();
    OpenFile a(plat::OpenFileForRead(path.c_str()));
    OpenFile b(plat::OpenFileForRead(path.c_str()));
    ASSERT_TRUE(a.ok() && b.ok());
    // An exclusive lock on one handle makes even a shared lock on a second handle to the same file
    // fail, with kErrorFileLocked as the system error.
    ASSERT_TRUE(plat::TryLockFile(a.get(), plat::FileLock::Exclusive));
    EXPECT_FALSE(plat::TryLockFile(b.get(), plat::FileLock::Shared));
    EXPECT_EQ(plat::LastSystemError(), plat::kErrorFileLocked);
}

TEST(WinFile, OverwrittenInPlaceAndFlushed) {
    TempDir dir;
    const auto path = dir.writeFile("wipe.bin", std::string(5000, 'x')).string();
    // Before the write, the path must name a regular file that is not a link and has exactly one
    // link.
    const auto before = plat::FactsOfPath(path.c_str(), false);
    ASSERT_TRUE(before);
    EXPECT_TRUE(before->regular);
    EXPECT_FALSE(before->symbolicLink);
    EXPECT_EQ(before->links, 1u);
    {
        OpenFile file(plat::OpenFileForOverwrite(path.c_str()));
        ASSERT_TRUE(file.ok());
        const auto facts = plat::FactsOfFile(file.get());
        ASSERT_TRUE(facts);
        // The overwrite handle must refer to the same file as the path, not to a new file created
        // in its place.
        EXPECT_EQ(facts->identity, before->identity);
        ASSERT_TRUE(plat::TryLockFile(file.get(), plat::FileLock::Exclusive));
        const std::string zeros(3000, '\0');
        // The write starts at offset 1000, so bytes 0 to 999 and 4000 to 4999 stay 'x' and only
        // 1000 to 3999 become zero, as checked after the block.
        ASSERT_TRUE(plat::WriteFileAt(file.get(), zeros.data(), zeros.size(), 1000));
        ASSERT_TRUE(plat::FlushFileData(file.get()));
        // Held alone: nobody reads it meanwhile.
        EXPECT_TRUE(testsupport::readFile(path).empty());
    }
    const std::string after = testsupport::readFile(path);
    EXPECT_TRUE(after == std::string(1000, 'x') + std::string(3000, '\0') + std::string(1000, 'x'));
}

// A file that is still open for overwrite may be deleted by name. The name is checked after the
// block, once the handle has closed.
TEST(WinFile, DeletedWhileHeld) {
    TempDir dir;
    const auto path = dir.writeFile("gone.bin", "content").string();
    {
        OpenFile file(plat::OpenFileForOverwrite(path.c_str()));
        ASSERT_TRUE(file.ok());
        EXPECT_TRUE(plat::MayDeleteName(path.c_str(), 0));
        EXPECT_TRUE(plat::DeleteFileName(path.c_str()));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(WinFile, AReadOnlyFileMayNotBeDeleted) {
    TempDir dir;
    const auto path = dir.writeFile("keep.bin", "content");
    // On Windows, owner_read alone sets the read-only attribute, so MayDeleteName must refuse with
    // EACCES. Full permissions are restored afterwards so the temporary folder can be removed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_FALSE(plat::MayDeleteName(path.string().c_str(), 0));
    EXPECT_EQ(plat::LastSystemError(), static_cast<uint32_t>(EACCES));
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

TEST(WinFile, IdentityTellsFilesApart) {
    TempDir dir;
    const auto a = plat::FactsOfPath(dir.writeFile("a", "1").string().c_str(), true);
    const auto b = plat::FactsOfPath(dir.writeFile("b", "1").string().c_str(), true);
    ASSERT_TRUE(a && b);
    // Two files in the same folder share a device but must differ in inode.
    EXPECT_NE(a->identity.inode, b->identity.inode);
    EXPECT_EQ(a->identity.device, b->identity.device);
}

}  // namespace
