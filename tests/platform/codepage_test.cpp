/*
 * Checks the code-page helpers in plat. It covers which bytes start a two-byte character in code
 * page 932, how many bytes one character takes, and conversion between code-page bytes and UTF-16.
 * It also checks that input which cannot be converted, or is not valid UTF-8, is rejected.
 */
#include <errno.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

TEST(CodePage, Cp932LeadBytes) {
    struct Case {
        uint8_t byte;
        bool lead;
    };
    // Each row sits on an edge of the lead ranges 0x81–0x9F and 0xE0–0xFC; code page 0 reports no
    // lead bytes at all.
    for (const Case c : {Case{0x40, false}, Case{0x80, false}, Case{0x81, true}, Case{0x9F, true},
                         Case{0xA0, false}, Case{0xDF, false}, Case{0xE0, true}, Case{0xFC, true},
                         Case{0xFD, false}}) {
        EXPECT_EQ(plat::IsLeadByte(932, c.byte), c.lead) << int(c.byte);
        EXPECT_FALSE(plat::IsLeadByte(0, c.byte));
    }
}

TEST(CodePage, CharacterLengths) {
    EXPECT_EQ(plat::CharLength(932,
                               "\x95\x5C"
                               "a"),
              2u);
    EXPECT_EQ(plat::CharLength(932, "\x95"), 1u);  // lead byte at the end
    EXPECT_EQ(plat::CharLength(932, "a"), 1u);
    EXPECT_EQ(plat::CharLength(0, "\xF0\x9F\x98\x80"), 4u);
    // An unfinished sequence counts as one byte, so stepping through text still moves on one byte
    // at a time.
    EXPECT_EQ(plat::CharLength(0, "\xE3\x81"), 1u);  // broken sequence: one byte at a time
}

TEST(CodePage, Cp932KeepsBackslashAndTrailBytesApart) {
    // The pair's second byte equals the backslash's byte, yet it stays inside the character while
    // the real backslash stays separate, both ways.
    EXPECT_EQ(plat::MultiByteToWide(932, "\x95\x5C\\"), std::u16string(u"\u8868\\"));
    EXPECT_EQ(plat::WideToMultiByte(932, u"\u8868\\\u3042"), std::string("\x95\x5C\\\x82\xA0"));
}

TEST(CodePage, InvalidInputFails) {
    errno = 0;
    // A lead byte with no trail byte fails the conversion and sets errno.
    EXPECT_FALSE(plat::MultiByteToWide(932, "a\x82"));
    EXPECT_NE(errno, 0);
    EXPECT_FALSE(plat::MultiByteToWide(0, "\xFF"));
    EXPECT_FALSE(plat::WideToMultiByte(932, u"\U0001F600"));
    EXPECT_FALSE(plat::IsValidUtf8("\xC0\x80"));
    EXPECT_TRUE(plat::IsValidUtf8("\xE6\x97\xA5\xF4\x8F\xBF\xBF"));
}

}  // namespace
