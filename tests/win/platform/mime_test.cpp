// The system's content sniffer through the layer's MIME detection. It names some types the
// legacy way; each is accepted as the system names it, since it goes on the wire so.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "http/tool.h"
#include "platform/codepage.h"
#include "platform/file.h"
#include "platform/mime_sniffer.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns "(none)" when the sniffer names no type, so a failed detection appears as a visible
// value in the failure message.
std::string Sniff(const std::string& bytes) {
    const auto type =
        plat::SniffMimeType(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return type ? std::string(type->begin(), type->end()) : "(none)";
}

// Appends 200 more bytes after the given head, so the sniffer sees more than the signature alone.
std::string WithBody(std::string head) {
    head += testsupport::makeBytes(200, 7);
    return head;
}

TEST(WinMime, NamesCommonTypesFromTheirFirstBytes) {
    const struct {
        std::string bytes;
        // Each case lists every name accepted for it. The PNG and JPEG heads are built with
        // explicit lengths because they contain zero bytes that would end a C string.
        std::set<std::string> accepted;
    } cases[] = {
        {WithBody(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), {"image/png", "image/x-png"}},
        {WithBody(std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)), {"image/jpeg", "image/pjpeg"}},
        {WithBody("GIF89a"), {"image/gif"}},
        {WithBody("%PDF-1.4\n"), {"application/pdf"}},
        {"plain words on a line\r\nand another\r\n", {"text/plain"}},
    };
    for (const auto& c : cases) {
        const std::string type = Sniff(c.bytes);
        EXPECT_TRUE(c.accepted.count(type)) << type;
    }
}

// GetMimeType must leave the read position at the start, since the whole text is read again from
// the same handle after detection. An invalid handle gives the generic application/octet-stream
// rather than a failure.
TEST(WinMime, DetectionReadsTheHeadAndRewinds) {
    testsupport::TempDir dir;
    const std::string text = "hello, sniffer\r\n";
    const auto path = dir.writeFile("note.txt", text).string();
    const plat::FileHandle file = plat::OpenFileForRead(path.c_str());
    ASSERT_NE(file, plat::kInvalidFile);
    EXPECT_EQ(Tavon::CHttpToolA::GetMimeType(file, plat::kCodePage932), "text/plain");
    std::string again(text.size(), '\0');
    EXPECT_EQ(plat::ReadFile(file, again.data(), again.size()), text.size());
    EXPECT_EQ(again, text);
    plat::CloseFile(file);
    EXPECT_EQ(Tavon::CHttpToolA::GetMimeType(plat::kInvalidFile, plat::kCodePage932),
              "application/octet-stream");
}

}  // namespace
