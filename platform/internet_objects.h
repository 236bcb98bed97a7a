#pragma once

// Inside the internet layer: what its handles hold. Not for use outside platform/.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/internet.h"

namespace plat {

struct InternetObject {
    enum class Kind { Session, Connection, Request };
    explicit InternetObject(Kind k) : kind(k) {}
    virtual ~InternetObject() = default;
    Kind kind;
};

namespace inet {

using Clock = std::chrono::steady_clock;

struct CurlEasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlShareCleanup {
    void operator()(CURLSH* s) const { curl_share_cleanup(s); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A libcurl multi handle driven by socket actions: libcurl says which sockets it waits on and
// when its timer runs out, and the waiting is ours, so a step that can go ahead at once costs
// no readiness poll.
class MultiDriver {
public:
    MultiDriver();
    ~MultiDriver();
    MultiDriver(const MultiDriver&) = delete;
    MultiDriver& operator=(const MultiDriver&) = delete;

    CURLM* Handle() const { return m_multi; }
    // Lets libcurl go on with `fd` for `events` (CURL_CSELECT_*), or with its timer when `fd`
    // is CURL_SOCKET_TIMEOUT.
    CURLMcode Act(curl_socket_t fd, int events);
    // Lets libcurl send on the socket it wants to write to, without asking whether it can;
    // false when it waits to write on none.
    bool ActOnSending(CURLMcode& code);
    // Waits at most `waitMs` (less when the timer runs out sooner) for the sockets libcurl
    // watches, then lets it go on with what happened, and with its timer once that is due.
    CURLMcode WaitAndAct(int waitMs);
    // Bytes the transfer's socket still holds unacknowledged (written, not yet taken by the
    // peer); nullopt when no socket is watched or the system cannot tell.
    std::optional<uint64_t> QueuedBytes() const;

private:
    static int OnSocket(CURL* easy, curl_socket_t fd, int what, void* userp, void* socketp);
    static int OnTimer(CURLM* multi, long timeoutMs, void* userp);
    bool TimerDue() const;
    // Takes libcurl's timer as it stands now. Its callback alone cannot be trusted to say when a
    // timer that ran out leaves none behind (it reports only changes against the value it last
    // reported), so a copy kept from the callback alone may stay "due" for ever.
    void ReadTimer();

    CURLM* m_multi = nullptr;
    std::vector<std::pair<curl_socket_t, int>> m_watches;  // socket, CURL_POLL_* wanted
    curl_socket_t m_lastWatched = CURL_SOCKET_BAD;
    std::optional<Clock::time_point> m_timerDue;
    // Turns in a row that found the timer due at once: from the second on, the wait lasts at
    // least a millisecond, so that no state of libcurl's can make the loop spin.
    int m_dueAtOnce = 0;
};

// What a session keeps between its requests so that a later request reuses the connection and
// the TLS session of an earlier one: the multi handle whose connection cache holds them, and a
// share handle with TLS sessions and resolved names. One request holds them at a time; a
// request that finds them held drives a multi handle of its own. Dropped whole when a request
// does not end cleanly: the next one starts afresh.
struct ConnectionPool {
    std::mutex lock;
    bool held = false;
    std::unique_ptr<MultiDriver> driver;
    std::unique_ptr<CURLSH, CurlShareCleanup> share;
};

// What an internet handle carries into its connections and requests.
struct Session : InternetObject {
    Session() : InternetObject(Kind::Session) {}
    std::string agent;
    uint32_t accessType = kAccessPreconfig;
    std::optional<std::string> proxy;
    std::optional<std::string> proxyBypass;
    std::optional<std::string> caFile;
    std::shared_ptr<ConnectionPool> pool = std::make_shared<ConnectionPool>();
};

struct Connection : InternetObject {
    Connection() : InternetObject(Kind::Connection) {}
    Session session;  // a copy sharing the session's pool
    std::string host;
    uint16_t port = 0;
    uint32_t connectTimeoutMs = 0;
    uint32_t receiveTimeoutMs = 0;
    std::function<bool()> abortCheck;
};

// The response body is held back in a buffer of at most this many bytes; beyond it the
// transfer pauses until the reader catches up.
constexpr size_t kBodyBufferCap = 64 * 1024;
// The request body is gathered in a buffer of this many bytes: a write returns once its bytes
// are in it, and libcurl takes it whole, as TLS records of up to 16 KiB.
constexpr size_t kSendBufferCap = 64 * 1024;

struct Request : InternetObject {
    Request() : InternetObject(Kind::Request) {}
    enum class State { Opened, Sending, Ended };

    ~Request() override;

    Connection connection;  // a copy: the request outlives nothing it does not own
    std::string objectName;
    uint32_t flags = 0;
    std::vector<std::string> headers;

    State state = State::Opened;
    // The multi handle it runs on: the pool's while it holds the pool, else its own.
    bool holdsPool = false;
    std::unique_ptr<MultiDriver> ownDriver;
    MultiDriver* driver = nullptr;
    CURLSH* share = nullptr;
    std::unique_ptr<curl_slist, SlistFree> headerList;
    std::unique_ptr<CURL, CurlEasyCleanup> easy;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Upload: the bytes accepted so far and those gathered, not yet taken by libcurl.
    uint64_t total = 0;
    uint64_t accepted = 0;
    std::unique_ptr<uint8_t[]> sendBuffer;
    size_t sendBegin = 0;
    size_t sendEnd = 0;
    bool bodyRequested = false;
    bool readPaused = false;

    // Response.
    bool headComplete = false;
    uint32_t status = 0;
    std::string statusText;
    std::string body;
    size_t bodyRead = 0;
    bool writePaused = false;

    bool done = false;
    CURLcode result = CURLE_OK;

    // Set when the request ends: from then on, the answer must be complete within the receive
    // time-out, counted from here or from the last moment body bytes moved, whichever is later
    // (on a slow link the body's tail may still be queued in the socket long after).
    std::optional<Clock::time_point> answerStart;

    // Any byte moved either way, or the socket's queue shrank.
    Clock::time_point lastProgress = Clock::now();
    // Body bytes went to the socket, or the socket's queue shrank.
    Clock::time_point lastSendProgress = Clock::now();
    uint64_t queued = 0;  // the socket's queue when last looked at
    Clock::time_point nextQueueLook = Clock::now();
    curl_off_t seenUp = 0;
    curl_off_t seenDown = 0;
    bool progressTimerOn = false;

    size_t Unread() const { return body.size() - bodyRead; }
    size_t Gathered() const { return sendEnd - sendBegin; }
    size_t Room() const { return kSendBufferCap - Gathered(); }
};

template <typename T>
T* As(HINTERNET h, InternetObject::Kind kind) {
    return h && h->kind == kind ? static_cast<T*>(h) : nullptr;
}
inline Session* AsSession(HINTERNET h) {
    return As<Session>(h, InternetObject::Kind::Session);
}
inline Connection* AsConnection(HINTERNET h) {
    return As<Connection>(h, InternetObject::Kind::Connection);
}
inline Request* AsRequest(HINTERNET h) {
    return As<Request>(h, InternetObject::Kind::Request);
}

// Sets the calling thread's last error and returns false.
bool FailBool(uint32_t code, const char* text);
// Gives the request the session's multi and share handles when no other request holds them,
// else a multi handle of its own. False when none can be made.
bool TakeTransport(Request& r);
// Sets the transfer's options from the request, its connection and its session.
bool Configure(Request& r);
// Sets the calling thread's last error from the transfer's failed result.
void SetTransferError(const Request& r);
// Runs the transfer until `reached` holds. False when the transfer ended without it (the last
// error tells why) or when nothing moved for the receive time-out.
bool Drive(Request& r, bool (*reached)(const Request&));

}  // namespace inet
}  // namespace plat
