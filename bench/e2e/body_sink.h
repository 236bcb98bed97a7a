#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bench {

// A plain HTTP/1.1 server on an ephemeral 127.0.0.1 port for nginx to pass requests to: it
// reads each body whole and throws it away, then answers with the text given for the path
// (the service's answers, so that velkari-upload's requests succeed). Only then does nginx
// answer the client, as a real service answers once it has the upload. Keeps connections
// alive; one thread per connection.
class BodySink {
public:
    struct Request {
        std::string path;
        uint64_t contentLength = 0;
        uint64_t bodyBytes = 0;  // read before the answer
    };

    // `answers`: path → answer body; any other path is answered "resp:ok".
    explicit BodySink(std::map<std::string, std::string> answers);
    ~BodySink();
    BodySink(const BodySink&) = delete;
    BodySink& operator=(const BodySink&) = delete;

    uint16_t port() const { return m_port; }
    std::vector<Request> requests() const;

private:
    void AcceptLoop();
    void Serve(int fd);

    std::map<std::string, std::string> m_answers;
    int m_listen = -1;
    uint16_t m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Request> m_requests;
    std::vector<int> m_connections;
    std::vector<std::thread> m_threads;
    std::thread m_acceptor;
};

}  // namespace bench
