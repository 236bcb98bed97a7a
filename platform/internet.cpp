/*
 * Implements the push-style internet API over libcurl by handing out heap objects as handles.
 * InternetOpen fills a Session, InternetConnect puts that session with a host and port into a
 * Connection, and HttpOpenRequest puts the connection into a Request that owns its own easy
 * handle. A request moves from Opened to Sending in HttpSendRequestEx and to Ended in
 * HttpEndRequest, and each call refuses a request that is not in the state it needs. Body bytes
 * pass through the request's send buffer, response bytes are read from its body, and Drive runs
 * the transfer until a given condition holds. Every failure sets the calling thread's last error,
 * and InternetCloseHandle deletes what Release handed out.
 */
#include "platform/internet.h"

#include <curl/curl.h>
#include <errno.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "platform/internet_objects.h"
#include "platform/service_location.h"

namespace plat {

using namespace inet;

namespace {

// Lets every call that returns a handle fail in one statement: the last error is set and the
// caller gets null.
HINTERNET Fail(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return nullptr;
}

// The function-local static runs curl_global_init only on the first call in the process, even when
// threads race into it; the result is kept only so that the call happens.
void InitCurlOnce() {
    static const CURLcode init = curl_global_init(CURL_GLOBAL_DEFAULT);
    (void)init;
}

// The caller owns the raw handle from here on; InternetCloseHandle puts it back under a unique_ptr
// to delete it.
HINTERNET Release(std::unique_ptr<InternetObject> object) {
    return object.release();
}

}  // namespace

// dwFlags is ignored. Both checks run before libcurl is initialised, so a rejected call leaves no
// trace but the last error.
HINTERNET InternetOpen(const char* szAgent, uint32_t dwAccessType, const char* szProxy,
                       const char* szProxyBypass, uint32_t /*dwFlags*/) {
    if (dwAccessType != kAccessPreconfig && dwAccessType != kAccessDirect &&
        dwAccessType != kAccessProxy) {
        return Fail(EINVAL, "unknown access type");
    }
    // A named proxy needs a non-empty name, while the other access types accept a null or empty
    // one.
    if (dwAccessType == kAccessProxy && (!szProxy || !*szProxy)) {
        return Fail(EINVAL, "a named proxy needs a proxy name");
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
    // The trusted bundle's location is read once, when the session is opened.
    session->caFile = ServiceCaFile();
    return Release(std::move(session));
}

// AsSession yields null for any handle that is not a session, including a connection or a request,
// which gives kErrorIncorrectHandleType. The port is stored as given.
HINTERNET InternetConnect(HINTERNET hInternet, const char* szServerName, uint16_t nPort) {
    Session* session = AsSession(hInternet);
    if (!session) {
        return Fail(kErrorIncorrectHandleType, "not an internet handle");
    }
    if (!szServerName || !*szServerName) {
        return Fail(EINVAL, "no server name");
    }
    auto connection = std::make_unique<Connection>();
    connection->session = *session;
    connection->host = szServerName;
    connection->port = nPort;
    return Release(std::move(connection));
}

// Options go only on a connection, and requests opened afterwards take its values along. Example:
// a 4-byte value of 30000 with kOptionReceiveTimeout sets 30 s. memcpy reads the value without
// needing the buffer to be aligned.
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
        default:
            return FailBool(kErrorInvalidOption, "unsupported option");
    }
}

// The check is stored on the connection, so a request that is already open keeps the check it was
// opened with.
bool InternetSetAbortCheck(HINTERNET hConnect, std::function<bool()> check) {
    Connection* c = AsConnection(hConnect);
    if (!c) {
        return FailBool(kErrorIncorrectHandleType, "not a connection handle");
    }
    c->abortCheck = std::move(check);
    return true;
}

// A null version or accept type means the default. The easy handle is created here; if that fails,
// the unique_ptr frees the half-built request.
HINTERNET HttpOpenRequest(HINTERNET hConnect, const char* szVerb, const char* szObjectName,
                          const char* szVersion, const char* szAcceptType, uint32_t dwFlags) {
    Connection* c = AsConnection(hConnect);
    if (!c) {
        return Fail(kErrorIncorrectHandleType, "not a connection handle");
    }
    // Only what the layer sends: POST over HTTP/1.1, accepting anything (libcurl's default).
    if (!szVerb || std::strcmp(szVerb, "POST") != 0 ||
        (szVersion && std::strcmp(szVersion, "HTTP/1.1") != 0) ||
        (szAcceptType && std::strcmp(szAcceptType, "*/*") != 0)) {
        return Fail(EINVAL, "only POST over HTTP/1.1 accepting */* is supported");
    }
    if (!szObjectName || szObjectName[0] != '/') {
        return Fail(EINVAL, "the object name must start with /");
    }
    auto request = std::make_unique<Request>();
    request->connection = *c;
    request->objectName = szObjectName;
    request->flags = dwFlags;
    request->easy.reset(curl_easy_init());
    if (!request->easy) {
        return Fail(ENOMEM, "cannot create a transfer");
    }
    return Release(std::move(request));
}

// Allowed only before the head goes out. Splits on '\n', strips trailing '\r's and skips blank
// lines. Example: "A: 1\r\n\r\nB: 2" adds "A: 1" and "B: 2". A malformed line fails the call, but
// the lines before it stay added.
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
        // Without a '\n', the rest of the text is the last line.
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

// The steps run in order: record the total, take a transport, configure, allocate a buffer only
// for a non-empty body, add the transfer to the multi handle, then drive. If adding fails the
// state stays Opened; if driving fails it is already Sending.
bool HttpSendRequestEx(HINTERNET hRequest, uint32_t dwTotalLength) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Opened) {
        return FailBool(kErrorIncorrectHandleState, "the request head has been sent");
    }
    r->total = dwTotalLength;
    if (!TakeTransport(*r)) {
        return FailBool(ENOMEM, "cannot create a transfer");
    }
    // No error is set here, so the failure reported is the one Configure set.
    if (!Configure(*r)) {
        return false;
    }
    if (dwTotalLength > 0) {
        r->sendBuffer = std::make_unique<uint8_t[]>(kSendBufferCap);
    }
    const CURLMcode mc = curl_multi_add_handle(r->driver->Handle(), r->easy.get());
    if (mc != CURLM_OK) {
        return FailBool(kErrorInternetBase, curl_multi_strerror(mc));
    }
    r->state = Request::State::Sending;
    // Connected, TLS verified and the head sent once the transport asks for the body.
    const bool ok = Drive(
        *r, [](const Request& q) { return q.bodyRequested || (q.done && q.result == CURLE_OK); });
    // The receive time-out starts counting only once the head is through, so the connect phase is
    // not measured against it.
    if (ok) {
        r->progressTimerOn = true;
        r->lastProgress = Clock::now();
    }
    return ok;
}

// *pdwWritten is zeroed first so that it reads 0 after any early failure. Example: with a total of
// 100 and 90 bytes accepted, a 20-byte write is refused and nothing is copied.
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
    if (r->accepted + dwLength > r->total) {
        return FailBool(EINVAL, "more bytes than the announced length");
    }
    // The bytes are taken once they are gathered; only a full buffer waits for the connection.
    const auto* bytes = static_cast<const uint8_t*>(pBuffer);
    size_t left = dwLength;
    bool ok = true;
    while (left > 0) {
        // Once the buffer is full, the paused read callback is resumed and the transfer is driven
        // until some room opens.
        if (r->Room() == 0) {
            if (r->readPaused) {
                r->readPaused = false;
                curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
            }
            ok = Drive(*r, [](const Request& q) { return q.Room() > 0; });
            if (!ok) {
                break;
            }
        }
        // If the free tail cannot hold what may go in now, the gathered bytes slide to the front,
        // so that sendBegin becomes 0 and sendEnd becomes the gathered count.
        if (kSendBufferCap - r->sendEnd < std::min(left, r->Room())) {
            std::memmove(r->sendBuffer.get(), r->sendBuffer.get() + r->sendBegin, r->Gathered());
            r->sendEnd -= r->sendBegin;
            r->sendBegin = 0;
        }
        const size_t n = std::min(left, kSendBufferCap - r->sendEnd);
        std::memcpy(r->sendBuffer.get() + r->sendEnd, bytes, n);
        r->sendEnd += n;
        r->accepted += n;
        bytes += n;
        left -= n;
    }
    // On failure this still counts every byte copied before Drive gave up.
    if (pdwWritten) {
        *pdwWritten = dwLength - static_cast<uint32_t>(left);
    }
    return ok;
}

// Ends the body only when exactly the announced length was accepted.
bool HttpEndRequest(HINTERNET hRequest) {
    Request* r = AsRequest(hRequest);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (r->state != Request::State::Sending) {
        return FailBool(kErrorIncorrectHandleState, "the request is not sending its body");
    }
    if (r->accepted != r->total) {
        return FailBool(kErrorIncorrectHandleState, "the body is shorter than announced");
    }
    // What is still gathered goes out first; the answer phase starts once libcurl has it all.
    if (r->Gathered() > 0) {
        if (r->readPaused) {
            r->readPaused = false;
            curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
        }
        // Also stops once the response head is complete, because a server may answer before taking
        // the whole body.
        if (!Drive(*r, [](const Request& q) { return q.Gathered() == 0 || q.headComplete; })) {
            return false;
        }
    }
    // Set only once, so a retry after a failed wait keeps the original answer deadline instead of
    // restarting it.
    if (!r->answerStart) {
        r->answerStart = Clock::now();
    }
    if (!Drive(*r, [](const Request& q) { return q.headComplete; })) {
        return false;
    }
    r->state = Request::State::Ended;
    return true;
}

// Works only after HttpEndRequest. Example: for the reason "OK", a 2-byte buffer fails and sets
// *pdwBufferLength to 3, while a 3-byte buffer receives "OK\0" and gets 2, the length without the
// terminator.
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
    // The level must match this exact combination; the status code without kQueryFlagNumber counts
    // as unsupported.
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

// Example: with 10 bytes unread and dwLength 4, four bytes are copied without waiting on the
// network, because Drive checks its condition first. A finished body gives *pdwRead = 0 and true.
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
    // The paused write callback is resumed only once everything buffered has been read.
    if (r->Unread() == 0 && r->writePaused) {
        r->writePaused = false;
        curl_easy_pause(r->easy.get(), CURLPAUSE_CONT);
    }
    if (!Drive(*r, [](const Request& q) {
            return q.Unread() > 0 || (q.done && q.result == CURLE_OK);
        })) {
        return false;
    }
    const size_t n = std::min<size_t>(dwLength, r->Unread());
    std::memcpy(pBuffer, r->body.data() + r->bodyRead, n);
    r->bodyRead += n;
    *pdwRead = static_cast<uint32_t>(n);
    return true;
}

// Ownership goes back into a unique_ptr, which deletes the object when it leaves scope; a null
// handle is refused.
bool InternetCloseHandle(HINTERNET hObject) {
    if (!hObject) {
        return FailBool(EINVAL, "null handle");
    }
    std::unique_ptr<InternetObject> owned(hObject);
    return true;
}

}  // namespace plat
