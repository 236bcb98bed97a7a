#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "standin/certificate.h"

namespace testsupport {

// A self-signed certificate for 127.0.0.1 and localhost (CA:TRUE, so that it can be the only
// trusted certificate), written as PEM files. Returns "" or an error text.
std::string writeTestCertificate(const std::filesystem::path& certFile,
                                 const std::filesystem::path& keyFile);

// One request as the server read it off the wire.
struct ReceivedRequest {
    std::string requestLine;                                   // "POST /path HTTP/1.1"
    std::vector<std::pair<std::string, std::string>> headers;  // in wire order
    std::string body;         // exactly Content-Length bytes (when bodies are kept)
    uint64_t bodyLength = 0;  // bytes of body read
    // Sizes of the TLS records that carried the body, in order (one SSL_read each; when bodies
    // are kept): one client write of up to 16 KiB is one record.
    std::vector<uint32_t> bodyRecords;
    bool complete = false;  // the whole announced body arrived
    size_t connection = 0;  // which connection carried it: 1 for the server's first, and so on
    // The value of the first header of that name (case-insensitive).
    std::optional<std::string> header(const std::string& name) const;
    size_t headerCount(const std::string& name) const;
};

// A minimal HTTPS/1.1 server on an ephemeral 127.0.0.1 port: reads a request head, reads
// Content-Length body bytes, records them and answers. It does not parse bodies, so tests can
// compare the bytes a client sent exactly. One connection at a time, kept alive.
class TlsServer {
public:
    struct Options {
        uint32_t status = 200;
        std::string reason = "OK";
        std::string responseBody = "resp:ok";
        // Drop the connection after this many body bytes instead of answering.
        std::optional<uint64_t> closeAfterBodyBytes;
        bool keepBodies = true;  // false: count body bytes only (large uploads)
        bool silent = false;     // read requests but never answer them
        // Send the answer one byte at a time, this far apart (0: all at once); the head too
        // unless dripBodyOnly.
        std::chrono::milliseconds dripInterval{0};
        bool dripBodyOnly = false;
        // Wait this long after each read of a body: a slow reader, so that the client's
        // buffers fill.
        std::chrono::milliseconds readPause{0};
        // Close the connection after each answer (and say so in it).
        bool closeAfterAnswer = false;
        // The certificate the server is made with (given to the constructor only).
        standin::CertificateFields certificate;
    };

    // Generates its certificate into `folder`.
    explicit TlsServer(const std::filesystem::path& folder);
    TlsServer(const std::filesystem::path& folder, Options options);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    uint16_t port() const { return m_port; }
    std::string url(const std::string& path = "/") const;  // https://127.0.0.1:PORT + path
    const std::filesystem::path& caFile() const { return m_certFile; }

    void setOptions(Options options);
    std::vector<ReceivedRequest> requests() const;
    // Waits until `count` requests have been read (complete or not).
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout) const;
    // Connections accepted whose TLS handshake completed, and how many of those handshakes
    // resumed an earlier TLS session.
    size_t connections() const { return m_connections.load(); }
    size_t resumedHandshakes() const { return m_resumed.load(); }
    // Body bytes read so far of the request being read now.
    uint64_t bodyBytesSoFar() const { return m_bodyBytesSoFar.load(); }

private:
    void run();
    void serve(int fd);
    // Writes `data` a byte at a time, `interval` apart; false when the client went or the
    // server stops.
    bool Drip(void* ssl, const std::string& data, std::chrono::milliseconds interval);
    // Waits `interval` in short steps; false once the server stops.
    bool Pause(std::chrono::milliseconds interval) const;

    std::filesystem::path m_certFile;
    std::filesystem::path m_keyFile;
    void* m_ctx = nullptr;  // SSL_CTX
    int m_listen = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_connections{0};
    std::atomic<size_t> m_resumed{0};
    std::atomic<uint64_t> m_bodyBytesSoFar{0};
    mutable std::mutex m_mutex;
    Options m_options;
    std::vector<ReceivedRequest> m_requests;
    std::thread m_thread;
};

}  // namespace testsupport
