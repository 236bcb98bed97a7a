/*
 * Checks the error message table and the exception types built on it. Covered are lookup by code
 * in narrow and wide form, filling a platform or file argument into a message, truncation, null
 * messages, copying and narrowing. The throwing helpers must set the code, the OsError and, for a
 * file error, the path.
 */
#include <gtest/gtest.h>

#include <string>

#include "http/exceptions.h"

using namespace Tavon;

namespace {

struct LookupCase {
    int32_t code;
    const char* text;
};

class ErrorLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ErrorLookup, GivesTheRowOfTheCode) {
    EXPECT_STREQ(HttpErrorMessageA(GetParam().code), GetParam().text);
    // The wide text is compared only by its length in UTF-16 units, which for these ASCII rows
    // equals the narrow byte count.
    EXPECT_EQ(std::u16string(HttpErrorMessageW(GetParam().code)).size(),
              std::string(GetParam().text).size());
}

// Codes 300 and 200 read as empty rows and 1234 reads as the user-defined row. Rows 605 and 607
// keep their %s unfilled when looked up directly.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorLookup,
    ::testing::Values(LookupCase{402, "::InternetOpen failed."},
                      LookupCase{1234, "user-defined error message"},
                      LookupCase{0, "Not specified"},
                      LookupCase{113, "An interger divide by zero exception has been occurred."},
                      LookupCase{105, "Couldn't read expected bytes from a file."},
                      LookupCase{300, ""}, LookupCase{200, ""},
                      LookupCase{605, "::GetFileSize failed (\"%s\")."},
                      LookupCase{607, "The file (\"%s\") can not be opened or read for sending."},
                      LookupCase{410, "::InternetSetOption failed."}));

// The argument replaces the %s of row 605, inside the quotes the row already has. The OS error 2
// is kept apart from the code 605.
TEST(HttpErrors, PlatformErrorPutsTheArgumentBetweenQuotes) {
    try {
        ThrowHttpErrorWithOsError(605, 2, "/home/u/a.txt");
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_STREQ(e.errmsg(), "::GetFileSize failed (\"/home/u/a.txt\").");
        EXPECT_EQ(e.ErrorCode(), 605);
        EXPECT_EQ(e.OsError(), 2u);
    }
}

TEST(HttpErrors, FileErrorNamesTheFileInMessageAndField) {
    try {
        ThrowHttpFileError(HttpError::FileCannotBeSent, 13, "/home/u/a.txt");
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_STREQ(e.errmsg(),
                     "The file (\"/home/u/a.txt\") can not be opened or read for sending.");
        EXPECT_EQ(e.ErrorCode(), 607);
        EXPECT_EQ(e.OsError(), 13u);
        const auto* file = dynamic_cast<const httpfileexceptionA*>(&e);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->FilePath(), "/home/u/a.txt");
    }
}

// The 600-character path pushes the formatted message past 511 characters. The message is cut at
// 511, so the closing quote and parenthesis are lost and only the row prefix and the start of the
// path remain.
TEST(HttpErrors, FormattedMessageIsCutAt511Characters) {
    const std::string longPath(600, 'p');
    try {
        ThrowHttpErrorWithOsError(605, 5, longPath.c_str());
        FAIL();
    } catch (const httpclientexceptionA& e) {
        const std::string message = e.errmsg();
        EXPECT_EQ(message.size(), 511u);
        EXPECT_EQ(message, ("::GetFileSize failed (\"" + longPath).substr(0, 511));
    }
}

// A null message reads as the text NULL through both errmsg and what, in the narrow exception and
// in the wide one.
TEST(HttpErrors, NoMessageReadsAsNull) {
    const httpclientexceptionA e(nullptr, 102, 0);
    EXPECT_STREQ(e.errmsg(), "NULL");
    EXPECT_STREQ(e.what(), "NULL");
    const httpclientexceptionW w(nullptr, 102, 0);
    EXPECT_EQ(std::u16string(w.errmsg()), u"NULL");
}

// Changing and then destroying the original after copying leaves the copy's message, code and
// OsError intact, so a copy owns its own text.
TEST(HttpErrors, CopyHoldsItsOwnMessage) {
    auto original = std::make_unique<httpclientexceptionA>("first", 408, 104);
    const httpclientexceptionA copy = *original;
    original->seterrmsg("changed");
    original.reset();
    EXPECT_STREQ(copy.errmsg(), "first");
    EXPECT_EQ(copy.ErrorCode(), 408);
    EXPECT_EQ(copy.OsError(), 104u);
}

TEST(HttpErrors, WideExceptionBecomesNarrowWithCodeAndOsError) {
    const httpclientexceptionW wide(u"::ReadFile failed.", 602, 5);
    const httpclientexceptionA narrow = NarrowException(wide);
    EXPECT_STREQ(narrow.errmsg(), "::ReadFile failed.");
    EXPECT_EQ(narrow.ErrorCode(), 602);
    EXPECT_EQ(narrow.OsError(), 5u);
    EXPECT_STREQ(NarrowException(httpclientexceptionW(nullptr, 600, 0)).errmsg(), "NULL");
}

// 0xFFFFFFF0 + 0x0F reaches exactly 0xFFFFFFFF and is returned. Adding 0x10 instead would pass 32
// bits, so it throws 112.
TEST(HttpErrors, SizeArithmeticOverflowIs112) {
    EXPECT_EQ(CheckedAdd(0xFFFFFFF0u, 0x0Fu), 0xFFFFFFFFu);
    try {
        CheckedAdd(0xFFFFFFF0u, 0x10u);
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_EQ(e.ErrorCode(), 112);
        EXPECT_STREQ(e.errmsg(), "An arithmetic overflow error has been occurred.");
    }
}

}  // namespace
