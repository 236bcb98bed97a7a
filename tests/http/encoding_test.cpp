/*
 * Checks by example how the URL analyzer splits a URL into offset and length pairs under a code
 * page. It also checks how the encoder turns code page 932 text or system code page text into
 * UTF-8. The error cases covered are a refused code page, a null argument, invalid UTF-8 and a
 * broken double-byte character. Each case compares exact offsets, bytes or error codes, so any
 * change in splitting or validation shows up here.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "http/encoder.h"
#include "http/exceptions.h"
#include "http/url_analyzer.h"

using namespace Tavon;

namespace {

// The pairs in fields follow the same order as the got array in SplitsTheUrl, so reordering one
// without the other breaks every case.
struct UrlCase {
    const char* url;
    uint32_t codePage;
    std::array<uint32_t, 12> fields;  // offset/length of scheme, host, port, path, query, fragment
};

class UrlAnalysis : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlAnalysis, SplitsTheUrl) {
    CHttpUrlAnalyzerT a;
    a.Analyze(GetParam().url, GetParam().codePage);
    const std::array<uint32_t, 12> got = {
        a.m_dwSchemeOffset, a.m_dwSchemeLength, a.m_dwHostOffset,     a.m_dwHostLength,
        a.m_dwPortOffset,   a.m_dwPortLength,   a.m_dwPathOffset,     a.m_dwPathLength,
        a.m_dwQueryOffset,  a.m_dwQueryLength,  a.m_dwFragmentOffset, a.m_dwFragmentLength};
    EXPECT_EQ(got, GetParam().fields) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Examples, UrlAnalysis,
    ::testing::Values(
        UrlCase{"https://velkari/api/userauth/", 0, {0, 5, 8, 7, 15, 0, 15, 14, 29, 0, 29, 0}},
        UrlCase{"ab://h:8080/p?q=1#f", 0, {0, 2, 5, 1, 7, 4, 11, 2, 13, 4, 17, 2}},
        UrlCase{"h/p", 0, {0, 0, 0, 1, 1, 0, 1, 2, 3, 0, 3, 0}},
        // The host ends at "?": no path, the query starts at the "?".
        UrlCase{"https://h?b=1", 0, {0, 5, 8, 1, 9, 0, 9, 0, 9, 4, 13, 0}},
        UrlCase{"https:///x", 0, {0, 5, 8, 0, 8, 0, 8, 2, 10, 0, 10, 0}},
        UrlCase{"", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        // A trail byte 0x5C or ":" inside a double-byte host character is never a separator.
        UrlCase{"s://\x95\x5C\x83\x3A:1/", 932, {0, 1, 4, 4, 9, 1, 10, 1, 11, 0, 11, 0}},
        // A lead byte at the very end counts as one character.
        UrlCase{"s://h/\x82", 932, {0, 1, 4, 1, 5, 0, 5, 2, 7, 0, 7, 0}}));

// 65001 and 65000 are the Windows code page numbers that the message names as CP_UTF8 and CP_UTF7.
// The refusal carries error code 0.
TEST(UrlAnalysis, Utf8CodePageIsRefused) {
    CHttpUrlAnalyzerT a;
    for (uint32_t cp : {65001u, 65000u}) {
        try {
            a.Analyze("https://h/", cp);
            FAIL();
        } catch (const httpclientexceptionA& e) {
            EXPECT_EQ(e.ErrorCode(), 0);
            EXPECT_STREQ(e.errmsg(),
                         "CHttpUrlAnalyzerT::Analyze: CP_UTF8 and CP_UTF7 can not be used for the "
                         "CodePage parameter.");
        }
    }
}

// Utf8EncodeLen counts output bytes without the terminator: three for the double-byte character
// and three for "abc", which passes through unchanged.
TEST(Utf8Encoder, Cp932DoubleByteCharacterBecomesThreeUtf8Bytes) {
    char out[7] = {};
    CHttpEncoderA::_AnsiCharToUtf8Char("\x82\xA0", 932, out);
    EXPECT_EQ(std::string(out), "\xE3\x81\x82");
    EXPECT_EQ(CHttpEncoderA::Utf8EncodeLen("\x82\xA0", 932), 3u);
    EXPECT_EQ(CHttpEncoderA::Utf8EncodeLen("abc", 932), 3u);
    char buff[16];
    EXPECT_STREQ(CHttpEncoderA::Utf8Encode(buff, "abc", 932), "abc");
    // A 0x5C trail byte stays part of its character (no yen sign, no backslash).
    EXPECT_EQ(CHttpEncoderA::Utf8Copy("\x95\x5C"
                                      "a",
                                      932),
              "\xE8\xA1\xA8"
              "a");
}

// An empty text writes only the terminator, since buff[1] keeps its 'x'. A null text counts as
// zero bytes for Utf8EncodeLen, while a null output buffer for Utf8Encode throws, as the next test
// shows.
TEST(Utf8Encoder, EmptyAndNullTexts) {
    char buff[4] = {'x', 'x', 'x', 'x'};
    CHttpEncoderA::Utf8Encode(buff, "", 932);
    EXPECT_EQ(buff[0], '\0');
    EXPECT_EQ(buff[1], 'x');
    EXPECT_EQ(CHttpEncoderA::Utf8EncodeLen(nullptr, 932), 0u);
    EXPECT_EQ(CHttpEncoderA::Utf8EncodeLen("", 0), 0u);
}

TEST(Utf8Encoder, NullArgumentsAreRefused) {
    char out[7];
    EXPECT_THROW(CHttpEncoderA::_AnsiCharToUtf8Char(nullptr, 932, out), httpclientexceptionA);
    try {
        CHttpEncoderA::Utf8Encode(nullptr, "a", 932);
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_STREQ(e.errmsg(), "CHttpEncoderA::Utf8Encode: szBuff can not be NULL.");
    }
}

// Code page 0 is the system code page, treated as UTF-8. Valid text is copied as is, and each of
// the four malformed texts throws error code 110.
TEST(Utf8Encoder, SystemCodePageIsUtf8AndOnlyValidated) {
    EXPECT_EQ(CHttpEncoderA::Utf8Copy("\xE6\x97\xA5"
                                      "a",
                                      0),
              "\xE6\x97\xA5"
              "a");
    for (const char* bad : {"\xFF", "a\xE6\x97", "\xC0\xAF", "\xED\xA0\x80"}) {
        try {
            CHttpEncoderA::Utf8EncodeLen(bad, 0);
            FAIL() << bad;
        } catch (const httpclientexceptionA& e) {
            EXPECT_EQ(e.ErrorCode(), 110);
        }
    }
}

// The encoder refuses a trailing lead byte with 601 and a nonzero OsError, whereas the analyzer
// above accepts the same ending as one character.
TEST(Utf8Encoder, BrokenCp932CharacterIsAConversionFailure) {
    // A lead byte without its trail at the end of the text.
    try {
        CHttpEncoderA::Utf8EncodeLen("a\x82", 932);
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_EQ(e.ErrorCode(), 601);
        EXPECT_NE(e.OsError(), 0u);
    }
}

}  // namespace
