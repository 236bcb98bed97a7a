/*
 * Measures upload speed and formats the progress line. UploadMeter::Sample reads the run's total
 * and posted byte counts. It feeds the time since its origin and the posted count into a
 * TransferRate, and returns figures that FormatTransferLine turns into "done / total unit · rate ·
 * time left". TransferRate keeps a sliding window of samples and gives a rate only once they span
 * enough time.
 */
#include "ui/logic/transfer_rate.h"

#include <algorithm>
#include <cmath>

#include "res/strings.h"
#include "service/run_state.h"

namespace uilogic {

namespace {

constexpr const char* kSeparator = " · ";
// Beyond this the estimate says nothing useful.
constexpr double kLongestTimeLeft = 100.0 * 3600.0;

struct Unit {
    uint64_t divisor;
    const char* name;
};

// The thresholds are inclusive: exactly 1024 bytes is "1.0 KB", while 1023 stays "1023 B".
Unit UnitFor(uint64_t bytes) {
    if (bytes >= (uint64_t{1} << 30)) {
        return {uint64_t{1} << 30, "GB"};
    }
    if (bytes >= (uint64_t{1} << 20)) {
        return {uint64_t{1} << 20, "MB"};
    }
    if (bytes >= (uint64_t{1} << 10)) {
        return {uint64_t{1} << 10, "KB"};
    }
    return {1, "B"};
}

// The count in the unit, with one decimal rounded half up; whole bytes have none. Integer
// arithmetic keeps the decimal point a point whatever the locale.
std::string InUnit(uint64_t bytes, Unit unit) {
    if (unit.divisor == 1) {
        return std::to_string(bytes);
    }
    // Rounds to tenths, half up: 1536 bytes in KB gives (15360 + 512) / 1024 = 15, shown as "1.5".
    const uint64_t tenths = (bytes * 10 + unit.divisor / 2) / unit.divisor;
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string Duration(double seconds) {
    // Rounded to whole seconds: 3725 gives "1:02:05" and 65 gives "1:05".
    const auto s = static_cast<uint64_t>(std::llround(seconds));
    // Inserting the zero (rather than "0" + string) also keeps GCC 12's -Wrestrict quiet in
    // optimised builds.
    const auto two = [](uint64_t n) {
        std::string digits = std::to_string(n);
        if (n < 10) {
            digits.insert(digits.begin(), '0');
        }
        return digits;
    };
    if (s >= 3600) {
        return std::to_string(s / 3600) + ":" + two(s / 60 % 60) + ":" + two(s % 60);
    }
    return std::to_string(s / 60) + ":" + two(s % 60);
}

}  // namespace

void TransferRate::Add(double seconds, uint64_t bytes) {
    if (!m_samples.empty()) {
        // A sample older than the last one is ignored. A byte count that goes down clears the
        // window, which restarts from this sample.
        if (seconds < m_samples.back().seconds) {
            return;
        }
        if (bytes < m_samples.back().bytes) {
            m_samples.clear();
        }
    }
    m_samples.push_back({seconds, bytes});
    // Keep one sample at or before the window's start, so the window is always covered whole.
    while (m_samples.size() > 2 && m_samples[1].seconds <= seconds - kWindowSeconds) {
        m_samples.pop_front();
    }
}

std::optional<double> TransferRate::BytesPerSecond() const {
    if (m_samples.size() < 2) {
        return std::nullopt;
    }
    const Sample& first = m_samples.front();
    const Sample& last = m_samples.back();
    const double span = last.seconds - first.seconds;
    // Spans under kMinSpanSeconds give no rate, as fewer than two samples do.
    if (span < kMinSpanSeconds) {
        return std::nullopt;
    }
    return static_cast<double>(last.bytes - first.bytes) / span;
}

std::string FormatTransferLine(const TransferFigures& figures) {
    const Unit unit = UnitFor(figures.total);
    // Once the body is delivered the whole total shows as done. Otherwise done is capped at the
    // total, so the bytes left below cannot wrap around.
    const uint64_t done =
        figures.awaitingAnswer ? figures.total : std::min(figures.done, figures.total);
    std::string line = InUnit(done, unit) + " / " + InUnit(figures.total, unit) + " " + unit.name;
    if (figures.awaitingAnswer) {
        return line + kSeparator + LoadAppString(IDS_AWAITING_ANSWER);
    }
    if (!figures.bytesPerSecond) {
        return line;
    }
    // A negative rate counts as zero. The rate gets its own unit: 819,200 B/s shows as "800.0
    // KB/s" whatever the total's unit is.
    const double rate = std::max(0.0, *figures.bytesPerSecond);
    const auto wholeRate = static_cast<uint64_t>(std::llround(rate));
    line += kSeparator + InUnit(wholeRate, UnitFor(wholeRate)) + " " + UnitFor(wholeRate).name +
            "/s" + kSeparator;
    const uint64_t left = figures.total - done;
    if (left == 0) {
        return line + FormatAppString(IDS_TIME_LEFT, Duration(0));
    }
    // A zero rate, or an estimate of 100 hours or more, shows "--:--". For example, 5,000,000
    // bytes left at 50,000 B/s gives 100 s, shown as "1:40".
    const double secondsLeft = rate > 0 ? static_cast<double>(left) / rate : kLongestTimeLeft;
    return line + FormatAppString(IDS_TIME_LEFT,
                                  secondsLeft < kLongestTimeLeft ? Duration(secondsLeft) : "--:--");
}

std::optional<TransferFigures> UploadMeter::Sample(const service_run::RunState& run,
                                                   std::chrono::steady_clock::time_point now) {
    const bool delivered = run.Delivered();
    const uint64_t total = run.totalBytes.load();
    const uint64_t posted = run.postedBytes.load();
    // A total of zero gives no figures and clears the rate history, so the next upload's rate
    // starts from fresh samples.
    if (total == 0) {
        m_rate.Clear();
        return std::nullopt;
    }
    m_rate.Add(std::chrono::duration<double>(now - m_origin).count(), posted);
    TransferFigures figures;
    figures.done = posted;
    figures.total = total;
    figures.bytesPerSecond = m_rate.BytesPerSecond();
    figures.awaitingAnswer = delivered;
    return figures;
}

}  // namespace uilogic
