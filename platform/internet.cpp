#include "platform/internet.h"

#include <curl/curl.h>
#include <errno.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/service_location.h"

namespace plat {

using Clock = std::chrono::steady_clock;

struct InternetObject {
    enum class Kind { Session, Connection, Request };
    explicit InternetObject(Kind k) : kind(k) {}
    virtual ~InternetObject() = default;
    Kind kind;
};

namespace {

struct LastError {
    uint32_t code = 0;
    std::string text;
};

LastError& ThreadLastError() {
    thread_local LastError error;
    return error;
}

template <typename T>
T* Fail(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return nullptr;
}

bool FailBool(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return false;
}

void InitCurlOnce() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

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

    Clock::time_point lastProgress = Clock::now();
    curl_off_t seenUp = 0;
    curl_off_t seenDown = 0;
    bool progressTimerOn = false;

    size_t Unread() const { return body.size() - bodyRead; }
};

Session* AsSession(HINTERNET h) {
    return dynamic_cast<Session*>(h);
}
Connection* AsConnection(HINTERNET h) {
    return dynamic_cast<Connection*>(h);
}
Request* AsRequest(HINTERNET h) {
    return dynamic_cast<Request*>(h);
}

HINTERNET Release(std::unique_ptr<InternetObject> object) {
    return object.release();
}

size_t OnRead(char* buffer, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<Request*>(userdata);
    r->bodyRequested = true;
    if (r->pendingLength == 0) {
        r->readPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    const size_t n = std::min(size * count, r->pendingLength);
    std::memcpy(buffer, r->pending, n);
    r->pending += n;
    r->pendingLength -= n;
    r->handed += n;
    r->lastProgress = Clock::now();
    return n;
}

size_t OnWrite(char* data, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<Request*>(userdata);
    const size_t n = size * count;
    if (r->Unread() > 0 && r->Unread() + n > kBodyBufferCap) {
        r->writePaused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    if (r->bodyRead > 0) {
        r->body.erase(0, r->bodyRead);
        r->bodyRead = 0;
    }
    r->body.append(data, n);
    r->lastProgress = Clock::now();
    return n;
}

size_t OnHeader(char* data, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<Request*>(userdata);
    const size_t n = size * count;
    std::string_view line(data, n);
    r->lastProgress = Clock::now();
    if (line.substr(0, 5) == "HTTP/") {
        // "HTTP/1.1 200 OK\r\n": a new status line (after a 1xx, the final one follows).
        r->headComplete = false;
        std::string_view rest = line.substr(std::min(line.find(' '), line.size()));
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        uint32_t code = 0;
        size_t i = 0;
        for (; i < rest.size() && rest[i] >= '0' && rest[i] <= '9'; ++i) {
            code = code * 10 + static_cast<uint32_t>(rest[i] - '0');
        }
        rest.remove_prefix(i);
        if (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
        while (!rest.empty() && (rest.back() == '\n' || rest.back() == '\r')) {
            rest.remove_suffix(1);
        }
        r->status = code;
        r->statusText = std::string(rest);
    } else if (line == "\r\n" || line == "\n") {
        if (r->status >= 200) {
            r->headComplete = true;
        }
    }
    return n;
}

int OnProgress(void* userdata, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* r = static_cast<Request*>(userdata);
    if (dlnow != r->seenDown || ulnow != r->seenUp) {
        r->seenDown = dlnow;
        r->seenUp = ulnow;
        r->lastProgress = Clock::now();
    }
    return 0;
}

void SetTransferError(Request& r) {
    long osErrno = 0;
    curl_easy_getinfo(r.easy.get(), CURLINFO_OS_ERRNO, &osErrno);
    const char* text = r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(r.result);
    const uint32_t code =
        osErrno != 0 ? static_cast<uint32_t>(osErrno) : kErrorInternetBase + r.result;
    SetInternetLastError(code, text);
}

// Runs the transfer until `reached` holds. False when the transfer ended without it (the
// last error tells why) or when nothing moved for the receive time-out.
template <typename Reached>
bool Drive(Request& r, Reached reached) {
    for (;;) {
        if (reached()) {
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
        int running = 0;
        const CURLMcode mc = curl_multi_perform(r.multi.get(), &running);
        if (mc != CURLM_OK) {
            return FailBool(kErrorInternetBase, curl_multi_strerror(mc));
        }
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(r.multi.get(), &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == r.easy.get()) {
                r.done = true;
                r.result = msg->data.result;
            }
        }
        if (reached()) {
            return true;
        }
        if (r.done) {
            continue;
        }
        int waitMs = 1000;
        if (r.progressTimerOn && r.connection.receiveTimeoutMs > 0) {
            const auto idle =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - r.lastProgress)
                    .count();
            if (idle >= static_cast<long long>(r.connection.receiveTimeoutMs)) {
                return FailBool(kErrorTimeout, "no progress within the receive time-out");
            }
            waitMs =
                static_cast<int>(std::min<long long>(waitMs, r.connection.receiveTimeoutMs - idle));
        }
        if (curl_multi_poll(r.multi.get(), nullptr, 0, waitMs, nullptr) != CURLM_OK) {
            return FailBool(kErrorInternetBase, "curl_multi_poll failed");
        }
    }
}

std::string HostForUrl(const std::string& host) {
    if (host.find(':') != std::string::npos && host.front() != '[') {
        return "[" + host + "]";
    }
    return host;
}

// A bypass list separated by ";" or blanks, in libcurl's comma-separated form.
std::string CurlNoProxyList(const std::string& bypass) {
    std::string out;
    std::string item;
    auto flush = [&] {
        if (!item.empty()) {
            out += (out.empty() ? "" : ",") + item;
            item.clear();
        }
    };
    for (char c : bypass) {
        if (c == ';' || c == ' ' || c == ',' || c == '\t') {
            flush();
        } else {
            item += c;
        }
    }
    flush();
    return out;
}

bool Configure(Request& r) {
    CURL* e = r.easy.get();
    const Connection& c = r.connection;
    const Session& s = c.session;
    const bool secure = (r.flags & kFlagSecure) != 0;
    const std::string url = std::string(secure ? "https://" : "http://") + HostForUrl(c.host) +
                            ":" + std::to_string(c.port) + r.objectName;

    curl_slist* list = nullptr;
    bool hasContentType = false;
    auto append = [&](const std::string& line) {
        curl_slist* next = curl_slist_append(list, line.c_str());
        if (next) {
            list = next;
        }
        return next != nullptr;
    };
    bool ok = true;
    for (const std::string& h : r.headers) {
        if (h.size() >= 13 && strncasecmp(h.c_str(), "Content-Type:", 13) == 0) {
            hasContentType = true;
        }
        ok = ok && append(h);
    }
    // The body goes out at once: no "Expect: 100-continue" round trip.
    ok = ok && append("Expect:");
    if (!hasContentType) {
        ok = ok && append("Content-Type:");
    }
    r.headerList.reset(list);
    if (!ok) {
        return FailBool(ENOMEM, "cannot build the header list");
    }

    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) {
            rc = curl_easy_setopt(e, option, value);
        }
    };
    set(CURLOPT_ERRORBUFFER, r.errorBuffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.total));
    set(CURLOPT_READFUNCTION, &OnRead);
    set(CURLOPT_READDATA, &r);
    set(CURLOPT_WRITEFUNCTION, &OnWrite);
    set(CURLOPT_WRITEDATA, &r);
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, &r);
    set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    set(CURLOPT_XFERINFODATA, &r);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_HTTPHEADER, r.headerList.get());
    set(CURLOPT_USERAGENT, s.agent.c_str());
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_TCP_KEEPALIVE, 1L);
    if (s.caFile) {
        // The bundle replaces the system store: Debian's libcurl keeps its CA folder otherwise.
        set(CURLOPT_CAINFO, s.caFile->c_str());
        set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    if (c.connectTimeoutMs > 0) {
        set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(c.connectTimeoutMs));
    }
    if (s.accessType == kAccessDirect) {
        set(CURLOPT_PROXY, "");
    } else if (s.accessType == kAccessProxy && s.proxy) {
        set(CURLOPT_PROXY, s.proxy->c_str());
        if (s.proxyBypass) {
            const std::string noProxy = CurlNoProxyList(*s.proxyBypass);
            set(CURLOPT_NOPROXY, noProxy.c_str());
        }
    }
    if (c.proxyUser && c.proxyPassword) {
        set(CURLOPT_PROXYUSERNAME, c.proxyUser->c_str());
        set(CURLOPT_PROXYPASSWORD, c.proxyPassword->c_str());
    }
    if (rc != CURLE_OK) {
        return FailBool(kErrorInternetBase + rc, curl_easy_strerror(rc));
    }
    return true;
}

}  // namespace

uint32_t InternetLastError() {
    return ThreadLastError().code;
}

const char* InternetLastErrorText() {
    return ThreadLastError().text.c_str();
}

void SetInternetLastError(uint32_t dwError, const char* szText) {
    LastError& e = ThreadLastError();
    e.code = dwError;
    e.text = szText ? szText : "";
}

HINTERNET InternetOpen(const char* szAgent, uint32_t dwAccessType, const char* szProxy,
                       const char* szProxyBypass, uint32_t /*dwFlags*/) {
    if (dwAccessType != kAccessPreconfig && dwAccessType != kAccessDirect &&
        dwAccessType != kAccessProxy) {
        return Fail<InternetObject>(EINVAL, "unknown access type");
    }
    if (dwAccessType == kAccessProxy && (!szProxy || !*szProxy)) {
        return Fail<InternetObject>(EINVAL, "a named proxy needs a proxy name");
    }
    InitCurlOnce();
    auto session = std::make_unique<Session>();
    session->agent = szAgent ? szAgent : "";
    session->accessType = dwAccessType;
    if (szProxy) {
        session->proxy = szProxy;
    }
    if (szProxyBypass) {
        session->proxyBypass = szProxyBypass;
    }
    session->caFile = ServiceCaFile();
    return Release(std::move(session));
}

HINTERNET InternetConnect(HINTERNET hInternet, const char* szServerName, uint16_t nPort) {
    Session* session = AsSession(hInternet);
    if (!session) {
        return Fail<InternetObject>(kErrorIncorrectHandleType, "not an internet handle");
    }
    if (!szServerName || !*szServerName) {
        return Fail<InternetObject>(EINVAL, "no server name");
    }
    auto connection = std::make_unique<Connection>();
    connection->session = *session;
    connection->host = szServerName;
    connection->port = nPort;
    return Release(std::move(connection));
}

bool InternetSetOption(HINTERNET hObject, uint32_t dwOption, const void* pBuffer,
                       uint32_t dwBufferLength) {
    Connection* c = AsConnection(hObject);
    if (!c) {
        return FailBool(kErrorIncorrectHandleType, "options are set on a connection");
    }
    if (!pBuffer) {
        return FailBool(EINVAL, "no option value");
    }
    switch (dwOption) {
        case kOptionConnectTimeout:
        case kOptionReceiveTimeout: {
            if (dwBufferLength != sizeof(uint32_t)) {
                return FailBool(EINVAL, "a time-out is a 32-bit value");
            }
            uint32_t value = 0;
            std::memcpy(&value, pBuffer, sizeof value);
            (dwOption == kOptionConnectTimeout ? c->connectTimeoutMs : c->receiveTimeoutMs) = value;
            return true;
        }
        case kOptionProxyUsername:
        case kOptionProxyPassword: {
            std::string text(static_cast<const char*>(pBuffer), dwBufferLength);
            (dwOption == kOptionProxyUsername ? c->proxyUser : c->proxyPassword) = std::move(text);
            return true;
        }
        default:
            return FailBool(kErrorInvalidOption, "unsupported option");
    }
}

HINTERNET HttpOpenRequest(HINTERNET hConnect, const char* szVerb, const char* szObjectName,
                          const char* szVersion, const char* szAcceptType, uint32_t dwFlags) {
    Connection* c = AsConnection(hConnect);
    if (!c) {
        return Fail<InternetObject>(kErrorIncorrectHandleType, "not a connection handle");
    }
    // Only what the layer sends: POST over HTTP/1.1, accepting anything (libcurl's default).
    if (!szVerb || std::strcmp(szVerb, "POST") != 0 ||
        (szVersion && std::strcmp(szVersion, "HTTP/1.1") != 0) ||
        (szAcceptType && std::strcmp(szAcceptType, "*/*") != 0)) {
        return Fail<InternetObject>(EINVAL, "only POST over HTTP/1.1 accepting */* is supported");
    }
    if (!szObjectName || szObjectName[0] != '/') {
        return Fail<InternetObject>(EINVAL, "the object name must start with /");
    }
    auto request = std::make_unique<Request>();
    request->connection = *c;
    request->objectName = szObjectName;
    request->flags = dwFlags;
    request->multi.reset(curl_multi_init());
    request->easy.reset(curl_easy_init());
    if (!request->multi || !request->easy) {
        return Fail<InternetObject>(ENOMEM, "cannot create a transfer");
    }
    return Release(std::move(request));
}

bool HttpAddRequestHeaders(HINTERNET hRequest, const char* szHeaders, uint32_t dwLength,
                           uint32_t /*dwModifiers*/) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Opened) {
        return FailBool(kErrorIncorrectHandleState, "the request head has been sent");
    }
    if (!szHeaders) {
        return FailBool(EINVAL, "no header text");
    }
    std::string_view text(szHeaders, dwLength);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            continue;
        }
        if (line.find(':') == std::string_view::npos || line.find('\r') != line.npos) {
            return FailBool(EINVAL, "malformed header line");
        }
        r->headers.emplace_back(line);
    }
    return true;
}

bool HttpSendRequestEx(HINTERNET hRequest, uint32_t dwTotalLength) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Opened) {
        return FailBool(kErrorIncorrectHandleState, "the request head has been sent");
    }
    r->total = dwTotalLength;
    if (!Configure(*r)) {
        return false;
    }
    const CURLMcode mc = curl_multi_add_handle(r->multi.get(), r->easy.get());
    if (mc != CURLM_OK) {
        return FailBool(kErrorInternetBase, curl_multi_strerror(mc));
    }
    r->state = Request::State::Sending;
    // Connected, TLS verified and the head sent once the transport asks for the body.
    const bool ok =
        Drive(*r, [r] { return r->bodyRequested || (r->done && r->result == CURLE_OK); });
    if (ok) {
        r->progressTimerOn = true;
        r->lastProgress = Clock::now();
    }
    return ok;
}

bool InternetWriteFile(HINTERNET hRequest, const void* pBuffer, uint32_t dwLength,
                       uint32_t* pdwWritten) {
    Request* r = AsRequest(hRequest);
    if (pdwWritten) {
        *pdwWritten = 0;
    }
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Sending) {
        return FailBool(kErrorIncorrectHandleState, "the request is not sending its body");
    }
    if (!pBuffer && dwLength > 0) {
        return FailBool(EINVAL, "no buffer");
    }
    if (r->handed + dwLength > r->total) {
        return FailBool(EINVAL, "more bytes than the announced length");
    }
    r->pending = static_cast<const uint8_t*>(pBuffer);
    r->pendingLength = dwLength;
    if (r->readPaused) {
        r->readPaused = false;
        curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
    }
    const bool ok = Drive(*r, [r] { return r->pendingLength == 0; });
    if (pdwWritten) {
        *pdwWritten = dwLength - static_cast<uint32_t>(r->pendingLength);
    }
    r->pending = nullptr;
    r->pendingLength = 0;
    return ok;
}

bool HttpEndRequest(HINTERNET hRequest) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Sending) {
        return FailBool(kErrorIncorrectHandleState, "the request is not sending its body");
    }
    if (r->handed != r->total) {
        return FailBool(kErrorIncorrectHandleState, "the body is shorter than announced");
    }
    if (!Drive(*r, [r] { return r->headComplete; })) {
        return false;
    }
    r->state = Request::State::Ended;
    return true;
}

bool HttpQueryInfo(HINTERNET hRequest, uint32_t dwInfoLevel, void* pBuffer,
                   uint32_t* pdwBufferLength) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Ended) {
        return FailBool(kErrorIncorrectHandleState, "no response yet");
    }
    if (!pdwBufferLength) {
        return FailBool(EINVAL, "no buffer length");
    }
    if (dwInfoLevel == (kQueryStatusCode | kQueryFlagNumber)) {
        if (!pBuffer || *pdwBufferLength < sizeof(uint32_t)) {
            *pdwBufferLength = sizeof(uint32_t);
            return FailBool(kErrorInsufficientBuffer, "buffer too small");
        }
        std::memcpy(pBuffer, &r->status, sizeof(uint32_t));
        *pdwBufferLength = sizeof(uint32_t);
        return true;
    }
    if (dwInfoLevel == kQueryStatusText) {
        const uint32_t needed = static_cast<uint32_t>(r->statusText.size() + 1);
        if (!pBuffer || *pdwBufferLength < needed) {
            *pdwBufferLength = needed;
            return FailBool(kErrorInsufficientBuffer, "buffer too small");
        }
        std::memcpy(pBuffer, r->statusText.c_str(), needed);
        *pdwBufferLength = needed - 1;
        return true;
    }
    return FailBool(kErrorHeaderNotFound, "unsupported query");
}

bool InternetReadFile(HINTERNET hRequest, void* pBuffer, uint32_t dwLength, uint32_t* pdwRead) {
    Request* r = AsRequest(hRequest);
    if (pdwRead) {
        *pdwRead = 0;
    }
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Ended) {
        return FailBool(kErrorIncorrectHandleState, "no response yet");
    }
    if (!pBuffer || !pdwRead) {
        return FailBool(EINVAL, "no buffer");
    }
    if (r->Unread() == 0 && r->writePaused) {
        r->writePaused = false;
        curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
    }
    if (!Drive(*r, [r] { return r->Unread() > 0 || (r->done && r->result == CURLE_OK); })) {
        return false;
    }
    const size_t n = std::min<size_t>(dwLength, r->Unread());
    std::memcpy(pBuffer, r->body.data() + r->bodyRead, n);
    r->bodyRead += n;
    *pdwRead = static_cast<uint32_t>(n);
    return true;
}

bool InternetCloseHandle(HINTERNET hObject) {
    if (!hObject) {
        return FailBool(EINVAL, "null handle");
    }
    std::unique_ptr<InternetObject> owned(hObject);
    return true;
}

}  // namespace plat
