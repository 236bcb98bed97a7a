#include "tests/support/tcp_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <stdexcept>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// A small receive buffer on the relay's side of a slow link, so that the link's queue builds
// up in the client's send queue and not in the relay.
constexpr int kSlowLinkReceiveBuffer = 32 * 1024;
constexpr size_t kChunk = 64 * 1024;

int ConnectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One direction of a connection: bytes read from `from` wait in `queue` until their time has
// come, then go to `to`.
struct Flow {
    struct Chunk {
        Clock::time_point due;
        std::string bytes;
    };
    int from = -1;
    int to = -1;
    uint64_t bytesPerSecond = 0;
    Clock::time_point start = Clock::now();
    uint64_t taken = 0;  // bytes read from `from`
    std::deque<Chunk> queue;
    bool ended = false;  // `from` closed its side

    // How many bytes the rate lets it read now, and when more may be read when none.
    size_t Allowance(Clock::time_point now, Clock::time_point& next) const {
        if (bytesPerSecond == 0) {
            return kChunk;
        }
        const double seconds = std::chrono::duration<double>(now - start).count();
        const auto budget = static_cast<uint64_t>(seconds * static_cast<double>(bytesPerSecond));
        // Small steps keep the flow even rather than in bursts of a whole chunk.
        const uint64_t step = std::max<uint64_t>(1024, bytesPerSecond / 100);
        if (budget <= taken) {
            next =
                start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                            static_cast<double>(taken + step) / bytesPerSecond));
            return 0;
        }
        return static_cast<size_t>(std::min<uint64_t>({budget - taken, step, kChunk}));
    }
};

}  // namespace

TcpRelay::TcpRelay(uint16_t targetPort, Options options)
    : m_targetPort(targetPort), m_options(options) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_options.upBytesPerSecond > 0) {
        // Inherited by the accepted sockets; set before listening so the window starts small.
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &kSlowLinkReceiveBuffer,
                     sizeof kSlowLinkReceiveBuffer);
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_listen);
        throw std::runtime_error("TcpRelay: cannot listen");
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

TcpRelay::~TcpRelay() {
    m_stop = true;
    m_thread.join();
    std::lock_guard lock(m_mutex);
    for (std::thread& t : m_passes) {
        t.join();
    }
    ::close(m_listen);
}

std::string TcpRelay::url() const {
    return "https://127.0.0.1:" + std::to_string(m_port);
}

void TcpRelay::run() {
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) {
            continue;
        }
        const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            continue;
        }
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_passes.emplace_back([this, client] { pass(client); });
    }
}

void TcpRelay::pass(int client) {
    const int server = ConnectTo(m_targetPort);
    Flow flows[2];
    flows[0].from = client;
    flows[0].to = server;
    flows[0].bytesPerSecond = m_options.upBytesPerSecond;
    flows[1].from = server;
    flows[1].to = client;
    // Bytes go both ways until a side closes and what it sent has been passed on; then the
    // other side sees it close too.
    bool open = server >= 0;
    char buffer[kChunk];
    while (open && !m_stop) {
        const auto now = Clock::now();
        Clock::time_point wake = now + std::chrono::milliseconds(50);
        pollfd fds[2] = {};
        for (int i = 0; i < 2; ++i) {
            Flow& f = flows[i];
            // Due chunks go out first; a send that would block waits for the next turn.
            while (!f.queue.empty() && f.queue.front().due <= now) {
                std::string& bytes = f.queue.front().bytes;
                const ssize_t m =
                    ::send(f.to, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (m < 0 && errno != EAGAIN) {
                    open = false;
                    break;
                }
                if (m <= 0) {
                    break;
                }
                if (i == 0) {
                    m_bytesUp += static_cast<uint64_t>(m);
                }
                bytes.erase(0, static_cast<size_t>(m));
                if (!bytes.empty()) {
                    break;
                }
                f.queue.pop_front();
            }
            if (!f.queue.empty()) {
                wake = std::min(wake, std::max(now, f.queue.front().due));
            }
            if (f.ended && f.queue.empty()) {
                open = false;
            }
            fds[i].fd = -1;
            if (!f.ended && f.queue.size() < 64) {
                Clock::time_point next = wake;
                if (f.Allowance(now, next) > 0) {
                    fds[i] = {f.from, POLLIN, 0};
                } else {
                    wake = std::min(wake, next);
                }
            }
        }
        if (!open) {
            break;
        }
        const auto waitMs = std::max<long long>(
            1, std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count());
        if (::poll(fds, 2, static_cast<int>(std::min<long long>(waitMs, 50))) <= 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            Flow& f = flows[i];
            Clock::time_point next;
            const size_t allowed = f.Allowance(Clock::now(), next);
            const ssize_t n = ::recv(f.from, buffer, std::max<size_t>(allowed, 1), 0);
            if (n <= 0) {
                f.ended = true;
                continue;
            }
            f.taken += static_cast<uint64_t>(n);
            f.queue.push_back(
                {Clock::now() + m_options.delay, std::string(buffer, static_cast<size_t>(n))});
        }
    }
    if (server >= 0) {
        ::close(server);
    }
    ::close(client);
}

}  // namespace testsupport
