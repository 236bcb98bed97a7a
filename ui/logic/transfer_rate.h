#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace service_run {
class RunState;
}

namespace uilogic {

// Transfer speed over the last few seconds, from samples of the bytes handed over so far. A
// short window follows real changes of speed yet does not jump with each slice.
class TransferRate {
public:
    static constexpr double kWindowSeconds = 3.0;
    // Samples closer together than this give no speed yet.
    static constexpr double kMinSpanSeconds = 0.25;

    // `bytes` handed over in all by `seconds` (any clock's origin). A count smaller than the
    // last one starts afresh; a sample older than the last one is ignored.
    void Add(double seconds, uint64_t bytes);
    // Bytes per second over the window; nullopt until the samples span kMinSpanSeconds.
    std::optional<double> BytesPerSecond() const;
    void Clear() { m_samples.clear(); }

private:
    struct Sample {
        double seconds;
        uint64_t bytes;
    };
    std::deque<Sample> m_samples;  // oldest first; the first one is at or before the window
};

// What a progress display shows of a running upload.
struct TransferFigures {
    uint64_t done = 0;
    uint64_t total = 0;
    std::optional<double> bytesPerSecond;  // nullopt while unknown
    bool awaitingAnswer = false;           // every byte is out; the service has not answered
};

// "143.2 / 286.1 MB · 38.5 MB/s · 残り 0:04": the sizes in the total's unit, the speed in its
// own, the time left as m:ss (h:mm:ss from an hour). Without a speed only the sizes; at no
// speed the time left is "--:--"; while the answer is awaited "286.1 / 286.1 MB · 応答待ち".
// Digits do not depend on the C locale.
std::string FormatTransferLine(const TransferFigures& figures);

// Feeds a TransferRate from a running upload's run, for a display refreshed now and then.
class UploadMeter {
public:
    // The figures now; nullopt until the upload's body has started.
    std::optional<TransferFigures> Sample(
        const service_run::RunState& run,
        std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now());
    // Forgets the samples of an earlier run.
    void Clear() { m_rate.Clear(); }

private:
    TransferRate m_rate;
    std::chrono::steady_clock::time_point m_origin = std::chrono::steady_clock::now();
};

}  // namespace uilogic
