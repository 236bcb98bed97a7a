/*
 * Runs an HTTPS/1.1 test server. The constructor writes a self-signed certificate, loads it into
 * an OpenSSL context, listens on an ephemeral loopback port and starts run() on a background
 * thread. run() accepts connections one at a time and hands each to serve(), which does the TLS
 * handshake, parses request heads and Content-Length bodies from one buffer per connection,
 * records each ReceivedRequest under the mutex, and answers from a copy of the Options taken once
 * per request. Counters are atomics, so tests can read them while the thread runs. The destructor
 * sets m_stop, which every wait loop checks, and then joins.
 */
#include "tests/support/tls_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>

#include "standin/certificate.h"

namespace testsupport {

namespace {

// Lets unique_ptr call an OpenSSL free function chosen at compile time, so the SSL object in
// serve() is freed on every return path.
template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using SslPtr = std::unique_ptr<SSL, Deleter<SSL, SSL_free>>;

// ASCII-only lowercasing, used to compare the Expect value case-insensitively; bytes outside A-Z
// pass unchanged.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return s;
}

// SSL_write may take fewer bytes than offered, so it loops until all are written; any non-positive
// result ends it with false.
bool WriteAll(SSL* ssl, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const int n = SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done));
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Linear scan in wire order using strcasecmp, so a repeated header yields its first value;
// headerCount lets tests see such repeats.
std::optional<std::string> ReceivedRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

size_t ReceivedRequest::headerCount(const std::string& name) const {
    size_t count = 0;
    for (const auto& [n, v] : headers) {
        count += strcasecmp(n.c_str(), name.c_str()) == 0 ? 1 : 0;
    }
    return count;
}

std::string writeTestCertificate(const std::filesystem::path& certFile,
                                 const std::filesystem::path& keyFile) {
    return standin::writeSelfSignedCertificate(certFile, keyFile);
}

TlsServer::TlsServer(const std::filesystem::path& folder) : TlsServer(folder, Options()) {}

// The certificate files are written before the context loads them. Each failure throws and frees
// what was made so far, and the thread starts only once everything succeeded.
TlsServer::TlsServer(const std::filesystem::path& folder, Options options)
    : m_certFile(folder / "tls_server_cert.pem"),
      m_keyFile(folder / "tls_server_key.pem"),
      m_options(std::move(options)) {
    const std::string error =
        standin::writeSelfSignedCertificate(m_certFile, m_keyFile, m_options.certificate);
    if (!error.empty()) {
        throw std::runtime_error("TlsServer: " + error);
    }
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx || SSL_CTX_use_certificate_file(ctx, m_certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, m_keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        throw std::runtime_error("TlsServer: cannot set up TLS");
    }
    // Read records in large chunks, as a production server would, rather than two reads each.
    SSL_CTX_set_read_ahead(ctx, 1);
    SSL_CTX_set_default_read_buffer_len(ctx, 64 * 1024);
    m_ctx = ctx;

    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port; getsockname reads back the one it chose into m_port.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listen);
        SSL_CTX_free(ctx);
        throw std::runtime_error("TlsServer: cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

// Every loop on the server thread checks m_stop between short poll or receive waits, so join
// returns once the current step ends; the socket and context are freed only after the thread is
// gone.
TlsServer::~TlsServer() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    ::close(m_listen);
    SSL_CTX_free(static_cast<SSL_CTX*>(m_ctx));
}

std::string TlsServer::url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(m_port) + path;
}

// Takes effect from the next request, because serve() copies the options under the mutex once per
// request, right after reading its head.
void TlsServer::setOptions(Options options) {
    std::lock_guard lock(m_mutex);
    m_options = std::move(options);
}

// Returns a copy, so the caller can inspect it without holding the lock while the server thread
// appends.
std::vector<ReceivedRequest> TlsServer::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

// Counts recorded requests, incomplete ones included, checking every 5 ms.
bool TlsServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(m_mutex);
            if (m_requests.size() >= count) {
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Returns false as soon as m_stop is seen, even mid-interval; for 25 ms it sleeps about 10, 10 and
// then 5 ms.
bool TlsServer::Pause(std::chrono::milliseconds interval) const {
    // Small steps, so that stopping the server is not held up by a long interval.
    const auto next = std::chrono::steady_clock::now() + interval;
    while (!m_stop && std::chrono::steady_clock::now() < next) {
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(10), next - std::chrono::steady_clock::now()));
    }
    return !m_stop;
}

// Each byte is a separate SSL_write and so a separate TLS record; the pause comes before every
// byte, the first included.
bool TlsServer::Drip(void* ssl, const std::string& data, std::chrono::milliseconds interval) {
    for (char byte : data) {
        if (!Pause(interval) || !WriteAll(static_cast<SSL*>(ssl), std::string(1, byte))) {
            return false;
        }
    }
    return true;
}

void TlsServer::run() {
    // Writing to a client that went away must fail with EPIPE in this thread only, so that a
    // SIGPIPE raised by the client side of a test still shows.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        // Connections are served one after another on this thread; a second client waits in the
        // listen backlog until serve() returns.
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        serve(fd);
        ::close(fd);
    }
}

void TlsServer::serve(int fd) {
    // A peer that goes quiet must not hold the server (and the test's destructor) forever.
    timeval tv{0, 200 * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    SslPtr ssl(SSL_new(static_cast<SSL_CTX*>(m_ctx)));
    SSL_set_fd(ssl.get(), fd);
    // Handshake and reads retry across the short receive time-out until stopped.
    const auto retry = [&](int rc) {
        if (rc > 0) {
            return false;
        }
        // WANT_READ, or SYSCALL with EAGAIN, is what the 200 ms SO_RCVTIMEO expiring looks like;
        // errno is zeroed before each call so a stale value cannot pass as EAGAIN.
        const int err = SSL_get_error(ssl.get(), rc);
        return !m_stop && (err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE ||
                           (err == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EINTR)));
    };
    int rc = 0;
    // The condition does the work: SSL_accept is called again until it succeeds, fails hard or the
    // server stops.
    while (retry((errno = 0, rc = SSL_accept(ssl.get())))) {
    }
    if (rc <= 0) {
        return;
    }
    // Numbered only after a successful handshake, so failed handshakes are not counted and the
    // first served connection is 1.
    const size_t connection = ++m_connections;
    if (SSL_session_reused(ssl.get())) {
        ++m_resumed;
    }
    // Appends what one SSL_read yields, at most 64 KiB, to buffer; false on close, hard error or
    // stop.
    const auto readSome = [&](std::string& buffer) {
        char data[64 * 1024];
        int n = 0;
        while (retry((errno = 0, n = SSL_read(ssl.get(), data, sizeof data)))) {
        }
        if (n <= 0) {
            return false;
        }
        buffer.append(data, static_cast<size_t>(n));
        return true;
    };

    // Kept across requests on this connection, so bytes read past one request, such as a pipelined
    // next head, serve the next turn.
    std::string buffer;
    while (!m_stop) {
        size_t headEnd;
        // Reads until a blank line ends the head; erasing the head and its terminator leaves any
        // body bytes already read in buffer.
        while ((headEnd = buffer.find("\r\n\r\n")) == std::string::npos) {
            if (!readSome(buffer)) {
                return;
            }
        }
        ReceivedRequest request;
        request.connection = connection;
        const std::string head = buffer.substr(0, headEnd);
        buffer.erase(0, headEnd + 4);
        // The first line is the request line; each later line splits at its first colon with
        // leading spaces dropped, so "Host: a:1" gives "Host" and "a:1". A line without a colon
        // becomes a name with an empty value.
        size_t lineEnd = head.find("\r\n");
        request.requestLine = head.substr(0, lineEnd);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(
                start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') {
                value.erase(0, 1);
            }
            request.headers.emplace_back(line.substr(0, colon), value);
        }
        Options options;
        {
            std::lock_guard lock(m_mutex);
            options = m_options;
        }
        // Sent before any body is read, so a client waiting for it goes on to send the body.
        if (auto expect = request.header("Expect"); expect && Lower(*expect) == "100-continue") {
            WriteAll(ssl.get(), "HTTP/1.1 100 Continue\r\n\r\n");
        }
        // A missing Content-Length means no body. With length 1000, closeAfterBodyBytes 300 makes
        // stopAt 300, while 5000 leaves it at 1000.
        const uint64_t length = std::stoull(request.header("Content-Length").value_or("0"));
        const uint64_t stopAt = std::min(length, options.closeAfterBodyBytes.value_or(length));
        bool alive = true;
        // Reset per request, so a test watching progress sees only the current request.
        m_bodyBytesSoFar = 0;
        while (request.bodyLength < stopAt) {
            if (buffer.empty()) {
                if (options.readPause.count() > 0 && !Pause(options.readPause)) {
                    alive = false;
                    break;
                }
                if (!readSome(buffer)) {
                    alive = false;
                    break;
                }
                // Only reads made while the body is awaited are recorded; body bytes that arrived
                // together with the head are consumed without an entry.
                if (options.keepBodies) {
                    request.bodyRecords.push_back(static_cast<uint32_t>(buffer.size()));
                }
            }
            // Never takes past stopAt, so bytes beyond this body stay in buffer for the next
            // request.
            const size_t take =
                static_cast<size_t>(std::min<uint64_t>(buffer.size(), stopAt - request.bodyLength));
            if (options.keepBodies) {
                request.body.append(buffer, 0, take);
            }
            buffer.erase(0, take);
            request.bodyLength += take;
            m_bodyBytesSoFar = request.bodyLength;
        }
        // False when reading stopped early; with closeAfterBodyBytes at or above the length the
        // request is complete but still dropped below.
        request.complete = request.bodyLength == length;
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        if (!alive || options.closeAfterBodyBytes) {
            return;  // dropped without an answer
        }
        if (options.silent) {
            continue;  // the client waits in vain until it gives up
        }
        // Content-Length gives the size of responseBody, so on a kept-alive connection the client
        // can tell where the answer ends.
        const std::string answerHead =
            "HTTP/1.1 " + std::to_string(options.status) + " " + options.reason +
            "\r\nContent-Type: text/plain\r\n" +
            (options.closeAfterAnswer ? "Connection: close\r\n" : "") +
            "Content-Length: " + std::to_string(options.responseBody.size()) + "\r\n\r\n";
        // With dripBodyOnly the head goes out in a single write and only the body is dripped;
        // otherwise the whole answer is dripped, and the connection stays open either way.
        if (options.dripInterval.count() > 0) {
            const std::string dripped =
                options.dripBodyOnly ? options.responseBody : answerHead + options.responseBody;
            if ((options.dripBodyOnly && !WriteAll(ssl.get(), answerHead)) ||
                !Drip(ssl.get(), dripped, options.dripInterval)) {
                return;
            }
            continue;
        }
        // SSL_shutdown sends close_notify; run() then closes the socket.
        if (!WriteAll(ssl.get(), answerHead + options.responseBody) || options.closeAfterAnswer) {
            SSL_shutdown(ssl.get());
            return;
        }
    }
}

}  // namespace testsupport
