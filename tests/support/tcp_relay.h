#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP relay on an ephemeral 127.0.0.1 port that passes every connection on to `targetPort`
// unchanged and counts the connections it accepted: put between a client and a TLS server
// (whose certificate names 127.0.0.1, so it still matches), it tells how many connections, and so
// TLS handshakes, the client opened.
class TcpRelay {
public:
    explicit TcpRelay(uint16_t targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    uint16_t port() const { return m_port; }
    std::string url() const;  // https://127.0.0.1:PORT
    size_t connections() const { return m_connections.load(); }

private:
    void run();
    void pass(int client);

    uint16_t m_targetPort;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_connections{0};
    std::mutex m_mutex;
    std::vector<std::thread> m_passes;
    std::thread m_thread;
};

}  // namespace testsupport
