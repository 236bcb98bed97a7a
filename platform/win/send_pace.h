#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <utility>

namespace plat::win {

// How fast a request's body leaves, from the moments its writes returned. A write returns once
// the system's send queue has taken its bytes; on a slow link that queue still holds seconds of
// the body when the last write returns, and the answer cannot begin before it has drained.
// WinInet does not show its socket, so the queue is estimated: the bytes written beyond what the
// link could have carried since the body began, at the pace the writes kept towards the end.
class SendPace {
public:
    using Clock = std::chrono::steady_clock;

    // The body starts going out.
    void Begin(Clock::time_point at);
    // A write of `bytes` returned at `at`.
    void Written(Clock::time_point at, uint64_t bytes);
    // How long what is still queued takes to leave after the last write; zero when the writes
    // never waited on the link long enough to tell its pace.
    std::chrono::milliseconds DrainTime() const;

private:
    std::optional<Clock::time_point> m_begin;
    uint64_t m_total = 0;
    // The latest writes: when each returned, and the total written by then.
    std::deque<std::pair<Clock::time_point, uint64_t>> m_recent;
};

}  // namespace plat::win
