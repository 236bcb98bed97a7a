// The libcurl side of a request: its options, its callbacks and the loop that drives it.
#include <curl/curl.h>
#include <errno.h>
#include <openssl/x509_vfy.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/internet_objects.h"

namespace plat::inet {

namespace {

size_t OnRead(char* buffer, size_t size, size_t count, void* userdata) {
    auto* r = static_cast<Request*>(userdata);
    r->bodyRequested = true;
    const size_t n = std::min(size * count, r->Gathered());
    if (n == 0) {
        r->readPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    std::memcpy(buffer, r->sendBuffer.get() + r->sendBegin, n);
    r->sendBegin += n;
    if (r->sendBegin == r->sendEnd) {
        r->sendBegin = r->sendEnd = 0;
    }
    r->lastProgress = r->lastSendProgress = Clock::now();
    return n;
}

// libcurl asks to start the body again when a reused connection turns out dead once part of
// it is out; what was handed over is gone, so the request fails instead of sending a body that
// does not begin at its beginning.
int OnSeek(void*, curl_off_t, int) {
    return CURL_SEEKFUNC_CANTSEEK;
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
        r->lastProgress = Clock::now();
        if (ulnow != r->seenUp) {
            r->lastSendProgress = r->lastProgress;
        }
        r->seenDown = dlnow;
        r->seenUp = ulnow;
    }
    return 0;
}

InternetFailure CertificateFailure(const Request& r) {
    long verify = X509_V_OK;
    curl_easy_getinfo(r.easy.get(), CURLINFO_SSL_VERIFYRESULT, &verify);
    switch (verify) {
        case X509_V_OK:
        case X509_V_ERR_UNSPECIFIED:
            // The chain was trusted: libcurl refused the name, which it checks itself after the
            // handshake (and then reports the result as unspecified).
        case X509_V_ERR_HOSTNAME_MISMATCH:
        case X509_V_ERR_IP_ADDRESS_MISMATCH:
            return InternetFailure::CertificateNameMismatch;
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return InternetFailure::CertificateExpired;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return InternetFailure::CertificateUntrusted;
        default:
            return InternetFailure::CertificateInvalid;
    }
}

// libcurl reports a refused proxy like a refused server; its message names the address it
// tried ("Failed to connect to HOST port N ..."), which is not the server's when a proxy was in
// the way.
bool FailedAtProxy(const Request& r) {
    constexpr std::string_view kPrefix = "Failed to connect to ";
    const std::string_view message(r.errorBuffer);
    if (message.substr(0, kPrefix.size()) != kPrefix) {
        return false;
    }
    std::string host = r.connection.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2);
    }
    const std::string target = host + " port " + std::to_string(r.connection.port) + " ";
    return message.substr(kPrefix.size(), target.size()) != target;
}

InternetFailure TransferFailure(const Request& r, long osErrno) {
    switch (r.result) {
        case CURLE_PEER_FAILED_VERIFICATION:
            return CertificateFailure(r);
        case CURLE_SSL_CACERT_BADFILE:
            return InternetFailure::CaFileUnusable;
        case CURLE_SSL_CONNECT_ERROR:
            return InternetFailure::TlsFailed;
        case CURLE_COULDNT_RESOLVE_HOST:
            return InternetFailure::HostNotFound;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return InternetFailure::ProxyNotFound;
        case CURLE_COULDNT_CONNECT:
            if (FailedAtProxy(r)) {
                return InternetFailure::ProxyUnreachable;
            }
            return osErrno == ECONNREFUSED ? InternetFailure::ConnectionRefused
                                           : InternetFailure::ConnectFailed;
        case CURLE_OPERATION_TIMEDOUT:
            // No overall transfer time-out is set: only the connect time-out ends a transfer so.
            return InternetFailure::ConnectTimedOut;
        case CURLE_GOT_NOTHING:
        case CURLE_SEND_FAIL_REWIND:  // a reused connection died under the body (see OnSeek)
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            return InternetFailure::ConnectionCut;
        default:
            return InternetFailure::Other;
    }
}

}  // namespace

void SetTransferError(const Request& r) {
    long osErrno = 0;
    curl_easy_getinfo(r.easy.get(), CURLINFO_OS_ERRNO, &osErrno);
    const char* text = r.errorBuffer[0] ? r.errorBuffer : curl_easy_strerror(r.result);
    const uint32_t code =
        osErrno != 0 ? static_cast<uint32_t>(osErrno) : kErrorInternetBase + r.result;
    SetInternetLastError(code, text, TransferFailure(r, osErrno));
}

namespace {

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

}  // namespace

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
    // The object name goes out as the caller wrote it (libcurl would remove dot segments).
    set(CURLOPT_PATH_AS_IS, 1L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.total));
    set(CURLOPT_READFUNCTION, &OnRead);
    set(CURLOPT_READDATA, &r);
    set(CURLOPT_SEEKFUNCTION, &OnSeek);
    set(CURLOPT_WRITEFUNCTION, &OnWrite);
    set(CURLOPT_WRITEDATA, &r);
    set(CURLOPT_HEADERFUNCTION, &OnHeader);
    set(CURLOPT_HEADERDATA, &r);
    set(CURLOPT_XFERINFOFUNCTION, &OnProgress);
    set(CURLOPT_XFERINFODATA, &r);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_HTTPHEADER, r.headerList.get());
    // libcurl takes the gathered bytes whole.
    set(CURLOPT_UPLOAD_BUFFERSIZE, static_cast<long>(kSendBufferCap));
    if (r.share) {
        set(CURLOPT_SHARE, r.share);
    }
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
    if (rc != CURLE_OK) {
        return FailBool(kErrorInternetBase + rc, curl_easy_strerror(rc));
    }
    return true;
}

bool FailBool(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return false;
}

}  // namespace plat::inet
