#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// One line of the access log nginx writes for each request.
struct AccessLine {
    uint64_t connection = 0;          // nginx's serial number of the connection
    uint64_t connectionRequests = 0;  // the request's number on that connection
    bool sessionReused = false;       // the TLS session was resumed
    uint64_t requestLength = 0;       // request line, head and body, as read
    int status = 0;
    std::string uri;
};

// An nginx of its own, run by the current user from a configuration that needs no privileges:
// HTTPS on a free 127.0.0.1 port with a certificate made here, its pid, logs and temporary
// folders in `folder`, connections kept alive. Every request is passed, body streamed and
// unbuffered, to an upstream on `upstreamPort` (plain HTTP on 127.0.0.1), so nginx reads each
// body whole and answers only after the upstream has. Stopped on destruction.
class NginxServer {
public:
    NginxServer(const std::string& nginx, const std::filesystem::path& folder,
                uint16_t upstreamPort);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    std::string url(const std::string& path = "") const;  // https://127.0.0.1:PORT + path
    const std::filesystem::path& caFile() const { return m_certFile; }

    // The access log so far, oldest first.
    std::vector<AccessLine> accessLog() const;
    // The access log once it holds at least `count` lines, or as it is when `timeout` passed:
    // nginx writes a line once it has sent the answer, so the client may be done first.
    std::vector<AccessLine> accessLogWith(size_t count, std::chrono::milliseconds timeout) const;

private:
    std::filesystem::path m_folder;
    std::filesystem::path m_certFile;
    uint16_t m_port = 0;
    pid_t m_pid = -1;
};

// The number of different connections among `lines`: one TLS handshake each.
size_t ConnectionCount(const std::vector<AccessLine>& lines);

}  // namespace bench
