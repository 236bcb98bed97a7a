#include <gtest/gtest.h>

#include "service/request_frame.h"

namespace {

using service_request::IntegerPercent;
using service_request::QuotientPercent;

// The two requests turn the same figures into different percentages: the authentication divides
// integers, the upload divides first in floating point and truncates the product.
TEST(ProgressPercent, AuthenticationDividesIntegersUploadTruncatesTheProduct) {
    struct Case {
        uint32_t posted;
        uint32_t total;
        int32_t authentication;
        int32_t upload;
    } const cases[] = {
        {29, 100, 29, 28},  // 0.29 × 100.0 lies just below 29
        {57, 100, 57, 56}, {2, 3, 66, 66}, {0, 100, 0, 0}, {100, 100, 100, 100}, {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IntegerPercent(c.posted, c.total), c.authentication)
            << c.posted << "/" << c.total;
        EXPECT_EQ(QuotientPercent(c.posted, c.total), c.upload) << c.posted << "/" << c.total;
    }
}

TEST(ProgressPercent, UploadOfHundredsOfMegabytesHasNoIntegerOverflow) {
    EXPECT_EQ(QuotientPercent(400'000'000, 500'000'000), 80);
    EXPECT_EQ(QuotientPercent(4'294'967'295u, 4'294'967'295u), 100);
}

}  // namespace
