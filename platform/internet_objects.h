#pragma once

// Inside the internet layer: what its handles hold. Not for use outside platform/.
#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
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

// What an internet handle carries into its connections and requests.
struct Session : InternetObject {
    Session() : InternetObject(Kind::Session) {}
    std::string agent;
    uint32_t accessType = kAccessPreconfig;
    std::optional<std::string> proxy;
    std::optional<std::string> proxyBypass;
    std::optional<std::string> caFile;
};

struct Connection : InternetObject {
    Connection() : InternetObject(Kind::Connection) {}
    Session session;
    std::string host;
    uint16_t port = 0;
    uint32_t connectTimeoutMs = 0;
    uint32_t receiveTimeoutMs = 0;
    std::optional<std::string> proxyUser;
    std::optional<std::string> proxyPassword;
    std::function<bool()> abortCheck;
};

struct CurlEasyCleanup {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct CurlMultiCleanup {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The response body is held back in a buffer of at most this many bytes; beyond it the
// transfer pauses until the reader catches up.
constexpr size_t kBodyBufferCap = 64 * 1024;

struct Request : InternetObject {
    Request() : InternetObject(Kind::Request) {}
    enum class State { Opened, Sending, Ended };

    ~Request() override {
        if (easy && multi) {
            curl_multi_remove_handle(multi.get(), easy.get());
        }
    }

    Connection connection;  // a copy: the request outlives nothing it does not own
    std::string objectName;
    uint32_t flags = 0;
    std::vector<std::string> headers;

    State state = State::Opened;
    // Destroyed easy handle first, then its header list, then the multi handle.
    std::unique_ptr<CURLM, CurlMultiCleanup> multi;
    std::unique_ptr<curl_slist, SlistFree> headerList;
    std::unique_ptr<CURL, CurlEasyCleanup> easy;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Upload: the slice being handed over.
    uint64_t total = 0;
    uint64_t handed = 0;
    const uint8_t* pending = nullptr;
    size_t pendingLength = 0;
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

    // The whole answer phase (from the end of the body to the end of the answer) must be over
    // by then; set from the receive time-out when the request ends.
    std::optional<Clock::time_point> answerDeadline;

    Clock::time_point lastProgress = Clock::now();
    curl_off_t seenUp = 0;
    curl_off_t seenDown = 0;
    bool progressTimerOn = false;

    size_t Unread() const { return body.size() - bodyRead; }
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
// Sets the transfer's options from the request, its connection and its session.
bool Configure(Request& r);
// Runs the transfer until `reached` holds. False when the transfer ended without it (the last
// error tells why) or when nothing moved for the receive time-out.
bool Drive(Request& r, bool (*reached)(const Request&));

}  // namespace inet
}  // namespace plat
