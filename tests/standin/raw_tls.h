#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace standintest {

// A bare TLS connection to the stand-in that writes exactly the bytes it is given, for requests
// no well-behaved client would send.
class RawTls {
public:
    RawTls(uint16_t port, const std::string& caFile) {
        m_ctx.reset(SSL_CTX_new(TLS_client_method()));
        SSL_CTX_set_verify(m_ctx.get(), SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(m_ctx.get(), caFile.c_str(), nullptr) != 1) {
            throw std::runtime_error("cannot load " + caFile);
        }
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        timeval timeout{30, 0};  // a silent server fails the test instead of hanging it
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            throw std::runtime_error("cannot connect");
        }
        m_ssl.reset(SSL_new(m_ctx.get()));
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(m_ssl.get()), "127.0.0.1");
        SSL_set_fd(m_ssl.get(), m_fd);
        if (SSL_connect(m_ssl.get()) != 1) {
            throw std::runtime_error("TLS handshake failed");
        }
    }
    ~RawTls() {
        m_ssl.reset();
        ::close(m_fd);
    }
    RawTls(const RawTls&) = delete;
    RawTls& operator=(const RawTls&) = delete;

    void send(const std::string& bytes) {
        if (SSL_write(m_ssl.get(), bytes.data(), static_cast<int>(bytes.size())) !=
            static_cast<int>(bytes.size())) {
            throw std::runtime_error("TLS write failed");
        }
    }
    // Ends the byte stream without a TLS close: the server sees the body end early.
    void endStream() { ::shutdown(m_fd, SHUT_WR); }

    // Everything the server sends until it closes (or 30 s pass in silence).
    std::string readAll() {
        std::string out;
        char buf[4096];
        for (;;) {
            const int n = SSL_read(m_ssl.get(), buf, sizeof buf);
            if (n <= 0) {
                return out;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }

private:
    struct CtxFree {
        void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
    };
    struct SslFree {
        void operator()(SSL* s) const { SSL_free(s); }
    };
    std::unique_ptr<SSL_CTX, CtxFree> m_ctx;
    std::unique_ptr<SSL, SslFree> m_ssl;
    int m_fd = -1;
};

}  // namespace standintest
