// The estimate of how long a body's queued tail takes to leave after its last write.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "platform/win/send_pace.h"

namespace {

using plat::win::SendPace;
using namespace std::chrono_literals;

struct Case {
    const char* name;
    uint64_t burst;      // bytes taken at once when the body begins (the queue filling)
    uint64_t perSecond;  // then the link's pace, in 10 KB writes
    std::chrono::milliseconds paced;  // for this long
    std::chrono::milliseconds expected;
};

TEST(SendPace, EstimatesTheQueueLeftBehindTheLastWrite) {
    const Case cases[] = {
        // 3 MB queued, then 1 MB/s for 5 s: the last 3 MB leave in 3 s.
        {"queue behind a paced body", 3'000'000, 1'000'000, 5000ms, 3000ms},
        {"a pace with nothing queued", 0, 1'000'000, 5000ms, 0ms},
        // Everything went into the queue at once: the link's pace is unknown.
        {"no pace to tell", 8'000'000, 0, 0ms, 0ms},
        {"too short a stretch to tell", 3'000'000, 1'000'000, 300ms, 0ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SendPace pace;
        const auto begin = SendPace::Clock::time_point{} + 1h;
        pace.Begin(begin);
        if (c.burst > 0) {
            pace.Written(begin, c.burst);
        }
        const uint64_t step = 10'000;
        const auto steps = c.perSecond * static_cast<uint64_t>(c.paced.count()) / 1000 / step;
        for (uint64_t i = 1; i <= steps; ++i) {
            pace.Written(begin + std::chrono::microseconds(i * step * 1'000'000 / c.perSecond),
                         step);
        }
        EXPECT_NEAR(static_cast<double>(pace.DrainTime().count()),
                    static_cast<double>(c.expected.count()), 50.0);
    }
}

}  // namespace
