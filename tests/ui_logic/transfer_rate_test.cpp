// The speed estimate behind the progress displays, and the line they show.
#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "ui/logic/transfer_rate.h"

namespace {

using uilogic::FormatTransferLine;
using uilogic::TransferFigures;
using uilogic::TransferRate;

constexpr uint64_t kMiB = 1024 * 1024;

struct RateCase {
    const char* name;
    std::vector<std::pair<double, uint64_t>> samples;  // (seconds, bytes so far)
    std::optional<double> bytesPerSecond;
};

// Samples every half second from `from` to `to` at `rate` bytes per second, starting at `bytes`.
std::vector<std::pair<double, uint64_t>> Steady(double from, double to, uint64_t bytes,
                                                uint64_t rate) {
    std::vector<std::pair<double, uint64_t>> samples;
    for (double t = from; t <= to + 1e-9; t += 0.5) {
        samples.emplace_back(t, bytes + static_cast<uint64_t>((t - from) * rate));
    }
    return samples;
}

std::vector<std::pair<double, uint64_t>> Join(std::vector<std::pair<double, uint64_t>> a,
                                              const std::vector<std::pair<double, uint64_t>>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TransferRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(TransferRateTest, EstimatesOverTheLastSeconds) {
    const RateCase& c = GetParam();
    TransferRate rate;
    for (const auto& [seconds, bytes] : c.samples) {
        rate.Add(seconds, bytes);
    }
    const auto got = rate.BytesPerSecond();
    ASSERT_EQ(got.has_value(), c.bytesPerSecond.has_value()) << c.name;
    if (got) {
        EXPECT_NEAR(*got, *c.bytesPerSecond, 1.0) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferRateTest,
    ::testing::Values(
        RateCase{"no sample", {}, std::nullopt}, RateCase{"one sample", {{0.0, 0}}, std::nullopt},
        RateCase{"zero elapsed", {{2.0, 0}, {2.0, 5 * kMiB}}, std::nullopt},
        RateCase{"steady", Steady(0, 10, 0, 10 * kMiB), 10.0 * kMiB},
        // Stalled for a whole window after a steady start: no speed at all.
        RateCase{"stall", Join(Steady(0, 3, 0, 10 * kMiB), Steady(3.5, 7, 30 * kMiB, 0)), 0.0},
        // Half of the window stalled: half the speed, not a sudden zero.
        RateCase{"half stalled", Join(Steady(0, 3, 0, 10 * kMiB), Steady(3.5, 4.5, 30 * kMiB, 0)),
                 5.0 * kMiB},
        // 30 MiB handed over in the last half second after 2.5 s of nothing: spread over
        // the window, not 60 MiB/s.
        RateCase{"burst", Join(Steady(0, 2, 0, 0), {{2.5, 30 * kMiB}}), 12.0 * kMiB},
        // A smaller count is a new body: its first sample alone gives no speed.
        RateCase{"new body", Join(Steady(0, 2, 0, 10 * kMiB), {{2.5, 1024}}), std::nullopt},
        // A sample from the past is ignored.
        RateCase{"older sample", Join(Steady(0, 4, 0, kMiB), {{1.0, 0}}), 1.0 * kMiB}),
    [](const auto& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') {
                ch = '_';
            }
        }
        return name;
    });

struct LineCase {
    TransferFigures figures;
    const char* shown;
};

class TransferLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TransferLineTest, ShowsBytesSpeedAndTimeLeft) {
    EXPECT_EQ(FormatTransferLine(GetParam().figures), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TransferLineTest,
    ::testing::Values(
        LineCase{{150156083, 300000000, 38.5 * kMiB, false},
                 "143.2 / 286.1 MB · 38.5 MB/s · 残り 0:04"},
        LineCase{{512, 900, 100.0, false}, "512 / 900 B · 100 B/s · 残り 0:04"},
        LineCase{{1536, 10240, 2048.0, false}, "1.5 / 10.0 KB · 2.0 KB/s · 残り 0:04"},
        // No speed known yet (zero elapsed): the sizes alone.
        LineCase{{0, 10240, std::nullopt, false}, "0.0 / 10.0 KB"},
        // Stalled: nothing moves, so no time can be told.
        LineCase{{5120, 10240, 0.0, false}, "5.0 / 10.0 KB · 0 B/s · 残り --:--"},
        LineCase{{10240, 10240, 2048.0, false}, "10.0 / 10.0 KB · 2.0 KB/s · 残り 0:00"},
        LineCase{{0, 4096 * kMiB, 1.0 * kMiB, false}, "0.0 / 4.0 GB · 1.0 MB/s · 残り 1:08:16"},
        // A trickle that would take beyond a hundred hours.
        LineCase{{0, 4096 * kMiB, 1.0, false}, "0.0 / 4.0 GB · 1 B/s · 残り --:--"},
        // Every byte out: the total, and that the answer is awaited.
        LineCase{{286 * kMiB, 286 * kMiB, 38.5 * kMiB, true}, "286.0 / 286.0 MB · 応答待ち"},
        LineCase{{100, 1024, std::nullopt, true}, "1.0 / 1.0 KB · 応答待ち"}));

}  // namespace
