#include "platform/win/send_pace.h"

#include <algorithm>

namespace plat::win {

namespace {

// The pace is taken over the writes of this last stretch of the body.
constexpr auto kPaceWindow = std::chrono::seconds(4);
// A shorter stretch says too little about the link.
constexpr auto kShortestPaceWindow = std::chrono::milliseconds(500);

}  // namespace

void SendPace::Begin(Clock::time_point at) {
    m_begin = at;
    m_total = 0;
    m_recent.clear();
}

void SendPace::Written(Clock::time_point at, uint64_t bytes) {
    if (!m_begin) {
        Begin(at);
    }
    m_total += bytes;
    m_recent.emplace_back(at, m_total);
    // One sample older than the window stays, so that the window is always spanned.
    while (m_recent.size() > 2 && at - m_recent[1].first >= kPaceWindow) {
        m_recent.pop_front();
    }
}

std::chrono::milliseconds SendPace::DrainTime() const {
    if (!m_begin || m_recent.size() < 2) {
        return {};
    }
    const auto& [firstAt, firstTotal] = m_recent.front();
    const auto& [lastAt, lastTotal] = m_recent.back();
    const double span = std::chrono::duration<double>(lastAt - firstAt).count();
    if (lastAt - firstAt < kShortestPaceWindow || lastTotal <= firstTotal) {
        return {};
    }
    const double bytesPerSecond = static_cast<double>(lastTotal - firstTotal) / span;
    const double sinceBegin = std::chrono::duration<double>(lastAt - *m_begin).count();
    const double queued = std::min(static_cast<double>(m_total),
                                   static_cast<double>(m_total) - bytesPerSecond * sinceBegin);
    if (queued <= 0) {
        return {};
    }
    return std::chrono::milliseconds(static_cast<int64_t>(queued / bytesPerSecond * 1000.0));
}

}  // namespace plat::win
