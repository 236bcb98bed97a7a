/*
 * Tests the date-line helpers. ParseServiceSeconds reads a leading signed decimal into 64 bits and
 * clamps values past either end. MakeDatesText turns two such texts into labelled local-time
 * lines, one per non-empty value, each ending in CRLF. FormatDateLine gives an empty string when
 * the time cannot be converted or the line would exceed 127 characters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>

#include "tests/support/scoped_env.h"
#include "ui/logic/date_lines.h"

namespace {

// Each test runs with TZ set to JST-9, so local time is nine hours ahead of UTC and second 0 reads
// as 09:00.
class DateLinesTest : public ::testing::Test {
protected:
    // A fixed zone without daylight saving that needs no time-zone database.
    void SetUp() override { env.set("TZ", "JST-9"); }

    testsupport::ScopedEnv env;
};

TEST_F(DateLinesTest, SecondsAreReadLikeTheCDecimalRuleButIn64Bits) {
    struct Case {
        const char* text;
        int64_t seconds;
    };
    const Case cases[] = {
        {"1700000000", 1700000000},
        {"  \t1700000000;x", 1700000000},
        {"+42abc", 42},
        {"-1", -1},
        {"", 0},
        {"abc", 0},
        {"4102444800", 4102444800},  // after 2038: no 32-bit wrap
        {"99999999999999999999", std::numeric_limits<int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uilogic::ParseServiceSeconds(c.text), c.seconds) << c.text;
    }
}

TEST_F(DateLinesTest, LinesInLocalTime) {
    EXPECT_EQ(uilogic::MakeDatesText("1700000000", ""),
              "ファイル転送完了日時: 2023年11月15日 07時13分20秒\r\n");
    EXPECT_EQ(uilogic::MakeDatesText("", "4102444800"),
              "マイフォルダ格納日時: 2100年01月01日 09時00分00秒\r\n");
    EXPECT_EQ(uilogic::MakeDatesText("0", "0"),
              "ファイル転送完了日時: 1970年01月01日 09時00分00秒\r\n"
              "マイフォルダ格納日時: 1970年01月01日 09時00分00秒\r\n");
    // With both values empty, no line is produced at all.
    EXPECT_EQ(uilogic::MakeDatesText("", ""), "");
}

TEST_F(DateLinesTest, UnconvertibleTimeOrOverlongLineGivesAnEmptyLine) {
    // Beyond any year local time can hold.
    EXPECT_EQ(uilogic::MakeDatesText("99999999999999999999", "1700000000"),
              "マイフォルダ格納日時: 2023年11月15日 07時13分20秒\r\n");
    const std::string fits(127, 'x');
    EXPECT_EQ(uilogic::FormatDateLine(fits, "0"), fits);
    // One character more than 127 turns the whole line empty.
    EXPECT_EQ(uilogic::FormatDateLine(fits + "y", "0"), "");
}

}  // namespace
