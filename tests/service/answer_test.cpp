/*
 * Tests the parsing of the service's answer texts. ParseAuthAnswer and ParseUploadAnswer read
 * semicolon-separated key:value items into a result code and optional values. ToInt32 reads the
 * numbers in those values, and AnswerText gathers the received bytes up to kMaxAnswerBytes. The
 * sign-in cases run as a parameterised suite in which each case's name becomes the test name.
 */
#include "service/answer.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "service/ServiceClient.h"

namespace {

using service_answer::AnswerText;
using service_answer::ParseAuthAnswer;
using service_answer::ParseUploadAnswer;

// A nullopt token or size means the key is expected to be absent from the parse.
struct AuthCase {
    const char* name;
    std::string text;
    int32_t result;
    std::optional<std::string> token;
    std::optional<int32_t> size;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const AuthCase& c, std::ostream* os) {
    *os << c.name;
}

class AuthAnswerFormat : public testing::TestWithParam<AuthCase> {};

TEST_P(AuthAnswerFormat, YieldsResultAndValues) {
    const AuthCase& c = GetParam();
    const auto answer = ParseAuthAnswer(c.text);
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.token, c.token);
    EXPECT_EQ(answer.myFolderSize, c.size);
}

constexpr int32_t kOk = CServiceClient::CS_AUTH_OK;
constexpr int32_t kNone = CServiceClient::CS_NONE;
constexpr int32_t kAuthError = CServiceClient::CS_AUTH_ERROR;

// A blank before the semicolon spoils only the resp item: the result is kNone while myfoldersize
// is still read. CR/LF inside an item spoils both items. Empty items are skipped, and a later item
// of the same key overrides an earlier one. Blanks are trimmed only around the whole text, and a
// value keeps everything after the first colon, including a leading blank and further colons.
INSTANTIATE_TEST_SUITE_P(
    Cases, AuthAnswerFormat,
    testing::Values(
        AuthCase{"BlankBeforeSemicolon", "resp:ok ;myfoldersize:5", kNone, std::nullopt, 5},
        AuthCase{"CrLfInsideItem", "resp:ok\r\nmyfoldersize:5", kNone, std::nullopt, std::nullopt},
        AuthCase{"RunsOfSemicolons", ";;resp:ok;;", kOk, std::nullopt, std::nullopt},
        AuthCase{"UpperCaseNotRecognised", "RESP:OK", kNone, std::nullopt, std::nullopt},
        AuthCase{"TokenAloneIsEmptyToken", "resp:ok;token:", kOk, "", std::nullopt},
        AuthCase{"LastItemWins", "resp:ok;resp:autherror;token:a;token:b", kAuthError, "b",
                 std::nullopt},
        AuthCase{"EmptyBody", "", kNone, std::nullopt, std::nullopt},
        AuthCase{"SurroundingBlanksTrimmed", " \t\r\nresp:ok;token:x y \r\n\v\f", kOk, "x y",
                 std::nullopt},
        AuthCase{"UnknownRespWord", "resp:okay;myfoldersize:7", kNone, std::nullopt, 7},
        AuthCase{"ValueKeptUnchanged", "resp:ok;token: a:b;c", kOk, " a:b", std::nullopt}),
    [](const testing::TestParamInfo<AuthCase>& info) { return info.param.name; });

// A figure of 0 is a present value, not nullopt.
TEST(AuthAnswer, FiguresFollowTheExample) {
    const auto answer = ParseAuthAnswer("resp:ok;myfolderfreecapa:1024;myfoldersize:0");
    EXPECT_EQ(answer.result, kOk);
    EXPECT_EQ(answer.myFolderFreeCapa, 1024);
    EXPECT_EQ(answer.myFolderSize, 0);
}

// Every resp word maps to its own status, and an empty word gives CS_NONE. The date and gid values
// stay as strings, and a key that is missing stays nullopt.
TEST(UploadAnswer, EachRespWordAndEveryKey) {
    struct Case {
        const char* resp;
        int32_t result;
    } const cases[] = {
        {"resp:ok", CServiceClient::CS_UPLOAD_OK},
        {"resp:autherror", CServiceClient::CS_AUTH_ERROR},
        {"resp:internalerror", CServiceClient::CS_SERVER_ERROR},
        {"resp:storefail", CServiceClient::CS_STORE_FAILED},
        {"resp:", CServiceClient::CS_NONE},
    };
    for (const Case& c : cases) {
        const auto answer = ParseUploadAnswer(std::string(c.resp) +
                                              ";transferdate:1700000000;transfergid:T1;"
                                              "storedate:1700000001;storegid:S1");
        EXPECT_EQ(answer.result, c.result) << c.resp;
        EXPECT_EQ(answer.transferDate, "1700000000");
        EXPECT_EQ(answer.transferGid, "T1");
        EXPECT_EQ(answer.storeDate, "1700000001");
        EXPECT_EQ(answer.storeGid, "S1");
    }
    EXPECT_EQ(ParseUploadAnswer("resp:ok").transferGid, std::nullopt);
}

// Leading blanks are skipped, a sign is allowed, and reading stops at the first non-digit, so
// "-17kB" gives -17. Text with no leading digit gives 0, and out-of-range values clamp to
// INT32_MAX or INT32_MIN.
TEST(AnswerNumbers, ReadLikeDecimalConversion) {
    struct Case {
        const char* text;
        int32_t value;
    } const cases[] = {
        {"42", 42},
        {"  \t-17kB", -17},
        {"+8", 8},
        {"", 0},
        {"x12", 0},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service_answer::ToInt32(c.text), c.value) << c.text;
    }
}

// A NUL byte leaves no gap: it is dropped, and every byte after it is kept.
TEST(AnswerText, DropsNulBytesAndKeepsWhatFollowsThem) {
    AnswerText text;
    const uint8_t first[] = {'r', 'e', 's', 'p', 0, 'X'};
    const uint8_t second[] = {':', 'o', 'k', 0};
    // Appends concatenate, and the NUL byte is dropped, so "resp" + "X" + ":ok" gives "respX:ok".
    ASSERT_TRUE(text.Append(first, sizeof first));
    ASSERT_TRUE(text.Append(second, sizeof second));
    EXPECT_EQ(text.Text(), "respX:ok");
}

// Whole 10239-byte pieces are added while they fit, and then the remainder fills the text exactly
// to kMaxAnswerBytes. One more byte after that is refused.
TEST(AnswerText, RefusesMoreThanTheCap) {
    AnswerText text;
    const std::string piece(10239, 'a');
    size_t received = 0;
    while (received + piece.size() <= service_answer::kMaxAnswerBytes) {
        ASSERT_TRUE(text.Append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size()));
        received += piece.size();
    }
    const size_t rest = service_answer::kMaxAnswerBytes - received;
    ASSERT_TRUE(text.Append(reinterpret_cast<const uint8_t*>(piece.data()), rest));
    EXPECT_EQ(text.Text().size(), service_answer::kMaxAnswerBytes);
    EXPECT_FALSE(text.Append(reinterpret_cast<const uint8_t*>(piece.data()), 1));
}

}  // namespace
