#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A TCP relay on an ephemeral 127.0.0.1 port that passes every connection on to `targetPort`
// and counts the connections it accepted: put between a client and a TLS server (whose
// certificate names 127.0.0.1, so it still matches), it tells how many connections, and so TLS
// handshakes, the client opened. With a rate it is a slow link: the client's bytes reach the
// server no faster than that, and small socket buffers on the client's side keep what waits in
// the client's own send queue, as on a real link.
class TcpRelay {
public:
    struct Options {
        uint64_t upBytesPerSecond = 0;      // client → server; 0 passes bytes as they come
        std::chrono::milliseconds delay{};  // each way, added to every chunk
    };

    explicit TcpRelay(uint16_t targetPort) : TcpRelay(targetPort, Options{}) {}
    TcpRelay(uint16_t targetPort, Options options);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    uint16_t port() const { return m_port; }
    std::string url() const;  // https://127.0.0.1:PORT
    size_t connections() const { return m_connections.load(); }
    // Bytes passed from clients to the server so far.
    uint64_t bytesUp() const { return m_bytesUp.load(); }

private:
    void run();
    void pass(int client);

    uint16_t m_targetPort;
    Options m_options;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_connections{0};
    std::atomic<uint64_t> m_bytesUp{0};
    std::mutex m_mutex;
    std::vector<std::thread> m_passes;
    std::thread m_thread;
};

}  // namespace testsupport
