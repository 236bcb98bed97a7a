// The loop that runs a request's transfer: libcurl driven by socket actions, our own waits, the
// abort check, the receive time-out and the answer deadline.
#include <curl/curl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <vector>

#include "platform/internet_objects.h"

namespace plat::inet {

namespace {

// Often enough for a cancel to feel immediate, seldom enough that a wait on a slow link costs
// next to nothing.
constexpr int kAbortPollMs = 250;

short PollEvents(int what) {
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) {
        events |= POLLIN;
    }
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
        events |= POLLOUT;
    }
    return events;
}

int SelectBits(short revents) {
    int bits = 0;
    if (revents & (POLLIN | POLLHUP)) {
        bits |= CURL_CSELECT_IN;
    }
    if (revents & POLLOUT) {
        bits |= CURL_CSELECT_OUT;
    }
    if (revents & (POLLERR | POLLNVAL)) {
        bits |= CURL_CSELECT_ERR;
    }
    return bits;
}

}  // namespace

MultiDriver::MultiDriver() : m_multi(curl_multi_init()) {
    if (m_multi) {
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &MultiDriver::OnSocket);
        curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &MultiDriver::OnTimer);
        curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    }
}

MultiDriver::~MultiDriver() {
    // Closing its connections still reports their sockets to this object.
    if (m_multi) {
        curl_multi_cleanup(m_multi);
    }
}

int MultiDriver::OnSocket(CURL*, curl_socket_t fd, int what, void* userp, void*) {
    auto* d = static_cast<MultiDriver*>(userp);
    auto it = std::find_if(d->m_watches.begin(), d->m_watches.end(),
                           [fd](const auto& w) { return w.first == fd; });
    if (what == CURL_POLL_REMOVE) {
        if (it != d->m_watches.end()) {
            d->m_watches.erase(it);
        }
        if (d->m_lastWatched == fd) {
            d->m_lastWatched = CURL_SOCKET_BAD;
        }
        return 0;
    }
    if (it != d->m_watches.end()) {
        it->second = what;
    } else {
        d->m_watches.emplace_back(fd, what);
    }
    d->m_lastWatched = fd;
    return 0;
}

int MultiDriver::OnTimer(CURLM*, long timeoutMs, void* userp) {
    auto* d = static_cast<MultiDriver*>(userp);
    if (timeoutMs < 0) {
        d->m_timerDue.reset();
    } else {
        d->m_timerDue = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
    return 0;
}

void MultiDriver::ReadTimer() {
    long timeoutMs = -1;
    if (curl_multi_timeout(m_multi, &timeoutMs) != CURLM_OK || timeoutMs < 0) {
        m_timerDue.reset();
    } else {
        m_timerDue = Clock::now() + std::chrono::milliseconds(timeoutMs);
    }
}

CURLMcode MultiDriver::Act(curl_socket_t fd, int events) {
    int running = 0;
    const CURLMcode mc = curl_multi_socket_action(m_multi, fd, events, &running);
    ReadTimer();
    return mc;
}

bool MultiDriver::ActOnSending(CURLMcode& code) {
    for (const auto& [fd, what] : m_watches) {
        if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) {
            code = Act(fd, CURL_CSELECT_OUT);
            return true;
        }
    }
    return false;
}

bool MultiDriver::TimerDue() const {
    return m_timerDue && *m_timerDue <= Clock::now();
}

std::optional<uint64_t> MultiDriver::QueuedBytes() const {
    int queued = 0;
    if (m_lastWatched == CURL_SOCKET_BAD || ::ioctl(m_lastWatched, SIOCOUTQ, &queued) != 0 ||
        queued < 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(queued);
}

CURLMcode MultiDriver::WaitAndAct(int waitMs) {
    if (m_timerDue) {
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(*m_timerDue - Clock::now()).count();
        waitMs = static_cast<int>(std::clamp<long long>(left, m_dueAtOnce > 1 ? 1 : 0, waitMs));
    }
    std::vector<pollfd> fds;
    fds.reserve(m_watches.size());
    for (const auto& [fd, what] : m_watches) {
        fds.push_back(pollfd{fd, PollEvents(what), 0});
    }
    const int ready = ::poll(fds.data(), fds.size(), waitMs);
    bool acted = false;
    for (int i = 0; ready > 0 && i < static_cast<int>(fds.size()); ++i) {
        if (const int bits = SelectBits(fds[i].revents); bits != 0) {
            acted = true;
            if (const CURLMcode mc = Act(fds[i].fd, bits); mc != CURLM_OK) {
                return mc;
            }
        }
    }
    // Acting on a socket also runs what the timer has due; the timer is read again after every
    // action, so a due timer here is one that nothing has run yet.
    if (TimerDue()) {
        m_dueAtOnce = acted ? 0 : m_dueAtOnce + 1;
        return Act(CURL_SOCKET_TIMEOUT, 0);
    }
    m_dueAtOnce = 0;
    return CURLM_OK;
}

namespace {

// The socket's queue is looked at no more often than this (and at least whenever a time-out
// would strike, so that its ebbing is seen before that).
constexpr auto kQueueLook = std::chrono::milliseconds(200);

// Bytes that leave the socket's queue are progress too: on a slow link the queue holds seconds
// of the body after libcurl has written its last byte, and its ebbing is all that moves then.
void LookAtQueue(Request& r, const MultiDriver& d) {
    const auto now = Clock::now();
    if (now < r.nextQueueLook) {
        return;
    }
    r.nextQueueLook = now + kQueueLook;
    const std::optional<uint64_t> queued = d.QueuedBytes();
    if (!queued) {
        return;
    }
    if (*queued < r.queued) {
        r.lastProgress = r.lastSendProgress = now;
    }
    r.queued = *queued;
}

long long MillisecondsUntil(Clock::time_point t) {
    return std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
}

// One turn of the loop that cannot go ahead at once: the abort check, the time-outs, then a
// wait on the sockets and the timer. False when the request must fail (the last error says
// why).
bool WaitOnce(Request& r, MultiDriver& d, CURLMcode& mc) {
    if (r.connection.abortCheck && r.connection.abortCheck()) {
        return FailBool(kErrorOperationCancelled, "the caller cancelled the request");
    }
    LookAtQueue(r, d);
    // A caller that may cancel is heard within a short wait, not only when data moves.
    long long waitMs = r.connection.abortCheck ? kAbortPollMs : 1000;
    const auto timeout = std::chrono::milliseconds(r.connection.receiveTimeoutMs);
    if (r.answerStart && timeout.count() > 0) {
        // A server that sends a byte now and then keeps the progress timer quiet, not this.
        const long long left =
            MillisecondsUntil(std::max(*r.answerStart, r.lastSendProgress) + timeout);
        if (left <= 0) {
            SetInternetLastError(kErrorTimeout, "the answer took longer than the receive time-out",
                                 InternetFailure::AnswerTimedOut);
            return false;
        }
        waitMs = std::min(waitMs, left);
    }
    if (r.progressTimerOn && timeout.count() > 0) {
        const long long left = MillisecondsUntil(r.lastProgress + timeout);
        if (left <= 0) {
            return FailBool(kErrorTimeout, "no progress within the receive time-out");
        }
        waitMs = std::min(waitMs, left);
    }
    mc = d.WaitAndAct(static_cast<int>(waitMs));
    return true;
}

}  // namespace

bool Drive(Request& r, bool (*reached)(const Request&)) {
    MultiDriver& d = *r.driver;
    // The receive time-out counts the time this call waits, not the caller's time between calls.
    r.lastProgress = std::max(r.lastProgress, Clock::now());
    // Gathered bytes go out at once when the socket takes them: only a full socket makes the
    // loop wait for it.
    bool sendFirst = r.Gathered() > 0 && !r.readPaused;
    for (;;) {
        if (reached(r)) {
            return true;
        }
        if (r.done) {
            if (r.result != CURLE_OK) {
                SetTransferError(r);
            } else {
                SetInternetLastError(kErrorIncorrectHandleState,
                                     "the request ended before it got that far");
            }
            return false;
        }
        CURLMcode mc = CURLM_OK;
        if (!(sendFirst && d.ActOnSending(mc))) {
            if (!WaitOnce(r, d, mc)) {
                return false;
            }
        }
        sendFirst = false;
        if (mc != CURLM_OK) {
            return FailBool(kErrorInternetBase, curl_multi_strerror(mc));
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(d.Handle(), &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == r.easy.get()) {
                r.done = true;
                r.result = msg->data.result;
            }
        }
    }
}

}  // namespace plat::inet
