/*
 * Listens on loopback and gives each accepted connection its own thread. That thread reads request
 * heads, discards Content-Length bytes of body, records path and byte counts, and answers 200 with
 * the text set for the path. The acceptor and the serving threads share m_connections, m_threads
 * and m_requests under m_mutex. The destructor unblocks and joins them in order.
 */
#include "bench/e2e/body_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace bench {

namespace {

bool SendAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL: writing to a peer that has closed returns an error here instead of raising
        // SIGPIPE.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The Content-Length of a request head (0 when it has none).
uint64_t ContentLength(const std::string& head) {
    // Lowering keeps the length, so an offset found in lower is also valid in head.
    const std::string lower = Lower(head);
    const auto at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos) {
        return 0;
    }
    // 17 is the length of "\r\ncontent-length:", and stoull skips the blank after the colon;
    // "Content-Length: 42\r\n" gives 42. The leading \r\n keeps the request line from matching.
    return std::stoull(head.substr(at + 17));
}

}  // namespace

BodySink::BodySink(std::map<std::string, std::string> answers) : m_answers(std::move(answers)) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // Port left at 0 so the system picks a free one; getsockname reads it back for m_port.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        throw std::runtime_error("body sink: cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_acceptor = std::thread([this] { AcceptLoop(); });
}

BodySink::~BodySink() {
    ::shutdown(m_listen, SHUT_RDWR);
    // The shutdown above makes accept4 fail so AcceptLoop returns; once it is joined,
    // m_connections and m_threads no longer grow.
    m_acceptor.join();
    {
        // Shutting each connection down makes its blocked recv return 0, so Serve returns and its
        // thread can be joined.
        std::lock_guard lock(m_mutex);
        for (int fd : m_connections) {
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (auto& t : m_threads) {
        t.join();
    }
    // Closed only after the joins, so no Serve thread is still using an fd number the system could
    // hand out again.
    for (int fd : m_connections) {
        ::close(fd);
    }
    ::close(m_listen);
}

std::vector<BodySink::Request> BodySink::requests() const {
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void BodySink::AcceptLoop() {
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;  // shut down
        }
        std::lock_guard lock(m_mutex);
        m_connections.push_back(fd);
        m_threads.emplace_back([this, fd] { Serve(fd); });
    }
}

void BodySink::Serve(int fd) {
    std::string buffer(256 * 1024, '\0');
    std::string pending;  // bytes read past the end of the last request
    for (;;) {
        // The head.
        size_t end = std::string::npos;
        // Reads until the blank line ends the head; a closed or failed connection ends this
        // thread.
        while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n <= 0) {
                return;
            }
            pending.append(buffer.data(), static_cast<size_t>(n));
        }
        Request request;
        const std::string head = pending.substr(0, end + 4);
        pending.erase(0, end + 4);
        const auto firstSpace = head.find(' ');
        const auto secondSpace = head.find(' ', firstSpace + 1);
        // The text between the first two spaces: "POST /api/post/ HTTP/1.1" gives "/api/post/".
        request.path = head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        request.contentLength = ContentLength(head);

        // The body, thrown away as it comes.
        request.bodyBytes = std::min<uint64_t>(pending.size(), request.contentLength);
        // Body bytes that came with the head are counted and dropped first; pending 1000 bytes
        // with Content-Length 600 leaves 400 bytes of the next request.
        pending.erase(0, static_cast<size_t>(request.bodyBytes));
        while (request.bodyBytes < request.contentLength) {
            // Asks for no more than the body still lacks, so bytes of a following request on the
            // same kept-alive connection are not discarded with it.
            const size_t want = static_cast<size_t>(
                std::min<uint64_t>(buffer.size(), request.contentLength - request.bodyBytes));
            const ssize_t n = ::recv(fd, buffer.data(), want, 0);
            if (n <= 0) {
                return;
            }
            request.bodyBytes += static_cast<uint64_t>(n);
        }

        const auto answer = m_answers.find(request.path);
        const std::string body = answer != m_answers.end() ? answer->second : "resp:ok";
        {
            std::lock_guard lock(m_mutex);
            // Recorded before the answer is sent, so a client that has its answer will find the
            // request in requests().
            m_requests.push_back(request);
        }
        // On success the loop goes on to the next request on the same connection.
        if (!SendAll(fd, "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                             std::to_string(body.size()) + "\r\n\r\n" + body)) {
            return;
        }
    }
}

}  // namespace bench
