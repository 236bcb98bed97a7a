/*
 * Checks the platform layer. It covers reading a regular file to its end and rewinding it,
 * refusing each path that is not a regular file without blocking, random version 4 GUIDs, and
 * naming content types from their bytes, also from a second thread.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>

#include "platform/file.h"
#include "platform/guid.h"
#include "platform/mime_sniffer.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(PlatformFile, RegularFileOpensAndReadsToItsEnd) {
    testsupport::TempDir dir;
    const auto path = dir.writeFile("a.bin", "hello world");
    const plat::FileHandle f = plat::OpenFileForRead(path.c_str());
    ASSERT_NE(f, plat::kInvalidFile);
    EXPECT_EQ(plat::FileSize(f), 11u);
    char buffer[32];
    EXPECT_EQ(plat::ReadFile(f, buffer, 5), 5u);
    // 11 bytes: 5 are read first, the remaining 6 next, then 0 at the end.
    EXPECT_EQ(plat::ReadFile(f, buffer, sizeof buffer), 6u);
    EXPECT_EQ(plat::ReadFile(f, buffer, sizeof buffer), 0u);
    // After the rewind, reads start again from the first byte.
    EXPECT_TRUE(plat::RewindFile(f));
    EXPECT_EQ(plat::ReadFile(f, buffer, 5), 5u);
    plat::CloseFile(f);
}

TEST(PlatformFile, OnlyRegularFilesOpenAndNothingBlocks) {
    testsupport::TempDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO without a writer would block a plain open; a directory or device never ends.
    for (const std::string& path : {dir.path().string(), fifo.string(), std::string("/dev/zero"),
                                    (dir.path() / "missing").string()}) {
        errno = 0;
        // A directory, the FIFO, a device and a missing file must each fail and leave a nonzero
        // system error.
        EXPECT_EQ(plat::OpenFileForRead(path.c_str()), plat::kInvalidFile) << path;
        EXPECT_NE(plat::LastSystemError(), 0u) << path;
    }
}

TEST(PlatformGuid, RandomVersion4) {
    const auto a = plat::NewGuid();
    const auto b = plat::NewGuid();
    ASSERT_TRUE(a && b);
    // Version 4 sits in the top four bits of data3, and the top two bits of data4[0] hold the
    // variant, 10 in binary.
    EXPECT_EQ(a->data3 >> 12, 4);
    EXPECT_EQ(a->data4[0] & 0xC0, 0x80);
    // Two draws in a row must differ somewhere in data1, data2 or data4.
    EXPECT_FALSE(a->data1 == b->data1 && a->data2 == b->data2 && a->data4 == b->data4);
}

TEST(PlatformMime, NamesContentTypesInEveryThread) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
    const std::string png(kPng, sizeof kPng - 1);
    const auto sniff = [](const std::string& bytes) {
        return plat::SniffMimeType(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    };
    EXPECT_EQ(sniff(png), std::u16string(u"image/png"));
    // Empty input still gets a type, application/x-empty.
    EXPECT_EQ(sniff(""), std::u16string(u"application/x-empty"));
    std::optional<std::u16string> other;
    // Sniffing in a second thread, joined before the check, must give a type just as it does in
    // this one.
    std::thread([&] { other = sniff("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }).join();
    EXPECT_EQ(other, std::u16string(u"application/pdf"));
}

}  // namespace
