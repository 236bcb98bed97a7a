/*
 * Checks the size text the logic layer shows: FormatSize turns a byte count into a value with one
 * decimal and a unit, GetSizeUnit and GetSizeValue give those two parts, and FormatTotalSizeText
 * puts the formatted size into the selection sentence. The table and the unit test pin the
 * boundaries, where a count exactly equal to 1024 or 1048576 stays in the smaller unit.
 */
#include <gtest/gtest.h>

#include "ui/logic/size_text.h"

namespace {

struct SizeCase {
    uint64_t bytes;
    const char* shown;
};

class SizeTextTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(SizeTextTest, ShowsValueAndUnit) {
    const auto& c = GetParam();
    EXPECT_EQ(uilogic::FormatSize(c.bytes), c.shown);
}

// The size table, its boundaries, a half that rounds away from zero, and the largest count.
INSTANTIATE_TEST_SUITE_P(Table, SizeTextTest,
                         ::testing::Values(SizeCase{0, "0.0byte"}, SizeCase{1024, "1024.0byte"},
                                           SizeCase{1025, "1.0Kbyte"}, SizeCase{1536, "1.5Kbyte"},
                                           SizeCase{1280, "1.3Kbyte"},
                                           SizeCase{1048576, "1024.0Kbyte"},
                                           SizeCase{1048577, "1.0Mbyte"},
                                           SizeCase{2621440, "2.5Mbyte"},
                                           SizeCase{524288000, "500.0Mbyte"},
                                           SizeCase{UINT64_MAX, "17592186044416.0Mbyte"}));

TEST(SizeUnitTest, UnitsAndValuesAroundTheStrictBoundaries) {
    EXPECT_STREQ(GetSizeUnit(1024), "byte");
    EXPECT_DOUBLE_EQ(GetSizeValue(1024), 1024.0);
    EXPECT_STREQ(GetSizeUnit(1025), "Kbyte");
    EXPECT_DOUBLE_EQ(GetSizeValue(1025), 1025.0 / 1024.0);
    EXPECT_STREQ(GetSizeUnit(1048576), "Kbyte");
    EXPECT_DOUBLE_EQ(GetSizeValue(1048576), 1024.0);
    EXPECT_STREQ(GetSizeUnit(1048577), "Mbyte");
    EXPECT_DOUBLE_EQ(GetSizeValue(1048577), 1048577.0 / 1048576.0);
}

// Both counts go through the same sentence, so a zero selection shows the same 0.0byte form that
// FormatSize gives.
TEST(SizeUnitTest, TotalTextFillsString110) {
    EXPECT_EQ(uilogic::FormatTotalSizeText(2621440), "2.5Mbyteのファイルが選択されています。");
    EXPECT_EQ(uilogic::FormatTotalSizeText(0), "0.0byteのファイルが選択されています。");
}

}  // namespace
