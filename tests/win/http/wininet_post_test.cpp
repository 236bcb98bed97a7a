// The HTTP layer over WinInet: a real POST to the stand-in over TLS, failures the system
// reports, and the abort check ending a call that waits on a server that never answers.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "http/client.h"
#include "http/exceptions.h"
#include "http/response.h"
#include "tests/win/support/standin_env.h"

namespace {

using Tavon::CHttpClientT;
using Tavon::CHttpResponseT;

// Passed unchanged to every BeginUploadContext call in this file.
constexpr uint32_t kFlags = 0x84400F00;

// Calls ReadContent until it returns zero and checks that no single chunk is longer than kMaxRead.
// Each chunk is appended as raw bytes with its count, so zero bytes inside the body come through.
std::string ReadAll(CHttpResponseT& response) {
    std::string body;
    uint8_t buffer[10240];
    while (const uint32_t n = response.ReadContent(buffer)) {
        EXPECT_LE(n, CHttpResponseT::kMaxRead);
        body.append(reinterpret_cast<const char*>(buffer), n);
    }
    return body;
}

// Opens the upload context on the url, then calls ProceedContext with the same slice until it
// returns a response. The loop has no limit, so only a response or an exception thrown from
// ProceedContext ends it; the failure tests below depend on that exception.
std::unique_ptr<CHttpResponseT> PostAll(CHttpClientT& http, const std::string& url,
                                        uint32_t slice) {
    http.BeginUploadContext(url.c_str(), kFlags);
    for (;;) {
        if (auto response = http.ProceedContext(slice)) {
            return response;
        }
    }
}

TEST(WinInetPost, SignsInAtTheStandinOverVerifiedTls) {
    VELK_REQUIRE_STANDIN(standin);
    CHttpClientT http;
    http.SetSessionParams("localhost uploader Core.1.02");
    http.SetUseUtf8(true);
    http.AddParam("ma", standin.mail.c_str());
    http.AddParam("pw", standin.password.c_str());
    auto response = PostAll(http, standin.url + "/api/userauth/", 1024);
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_STREQ(response->GetStatusText(), "OK");
    const std::string answer = ReadAll(*response);
    // Only the ok marker and the presence of a token field are checked, not their order or the
    // token's value.
    EXPECT_NE(answer.find("resp:ok"), std::string::npos) << answer;
    EXPECT_NE(answer.find("token:"), std::string::npos) << answer;
}

// The service reports a bad password inside a 200 body, so the HTTP layer must return a normal
// response here rather than throw.
TEST(WinInetPost, AWrongPasswordIsTheServicesAnswerNotAFailure) {
    VELK_REQUIRE_STANDIN(standin);
    CHttpClientT http;
    http.SetSessionParams("localhost uploader Core.1.02");
    http.AddParam("ma", standin.mail.c_str());
    http.AddParam("pw", "not-the-password");
    auto response = PostAll(http, standin.url + "/api/userauth/", 1024);
    EXPECT_EQ(response->GetStatus(), 200u);
    EXPECT_NE(ReadAll(*response).find("resp:autherror"), std::string::npos);
}

// A TCP listener that accepts one connection and never says a word.
class SilentServer {
public:
    // The zero-initialized address asks for port zero on loopback, so the system picks a free
    // port, which getsockname reads back. The acceptor thread takes one connection and records
    // whether it got one, but never reads from or writes to it.
    SilentServer() {
        WSADATA data;
        ::WSAStartup(MAKEWORD(2, 2), &data);
        m_listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 4);
        int size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_acceptor = std::thread([this] {
            m_peer = ::accept(m_listener, nullptr, nullptr);
            // Atomic because the test thread polls accepted() from the abort check while this
            // thread writes it.
            m_accepted.store(m_peer != INVALID_SOCKET);
        });
    }
    ~SilentServer() {
        ::closesocket(m_listener);  // ends a pending accept
        // The join must come after the close: with no client, accept would otherwise block and the
        // destructor would never return.
        m_acceptor.join();
        // m_peer stays INVALID_SOCKET when accept failed on the closed listener, so only a real
        // connection is closed here.
        if (m_peer != INVALID_SOCKET) {
            ::closesocket(m_peer);
        }
        ::WSACleanup();
    }
    uint16_t port() const { return m_port; }
    bool accepted() const { return m_accepted.load(); }

private:
    SOCKET m_listener = INVALID_SOCKET;
    SOCKET m_peer = INVALID_SOCKET;
    uint16_t m_port = 0;
    std::atomic<bool> m_accepted{false};
    std::thread m_acceptor;
};

TEST(WinInetPost, TheAbortCheckEndsACallThatWaitsOnTheServer) {
    SilentServer server;
    CHttpClientT http;
    // With thirty-second time-outs, only the abort check can end the call inside the ten seconds
    // checked below.
    http.SetTimeouts(30000, 30000);
    // The user cancels once the connection stands and the TLS handshake waits for the server.
    http.SetAbortCheck([&] { return server.accepted(); });
    http.AddParam("ma", "user@example.jp");
    const auto start = std::chrono::steady_clock::now();
    bool aborted = false;
    try {
        PostAll(http, "https://localhost:" + std::to_string(server.port()) + "/api/userauth/",
                1024);
    } catch (const Tavon::httpclientexceptionA& e) {
        // WasAborted separates a user abort from other failures carried by the same exception
        // type; the Cancelled failure code is checked as well.
        aborted = CHttpClientT::WasAborted(e);
        EXPECT_EQ(e.Failure(), plat::InternetFailure::Cancelled);
    }
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(aborted);
    EXPECT_LT(waited, std::chrono::seconds(10));
    // The abort must also leave no upload context active.
    EXPECT_FALSE(http.IsContextActive());
}

TEST(WinInetPost, NobodyListeningIsAConnectFailure) {
    // The listener is destroyed before the request is made. The port was free a moment ago and
    // nothing accepts on it now, so the request must fail at connect, with a nonzero system error
    // kept in the exception.
    uint16_t port = 0;
    {
        SilentServer closed;  // a port that was just free; nobody listens once it is gone
        port = closed.port();
    }
    CHttpClientT http;
    http.SetTimeouts(5000, 5000);
    http.AddParam("ma", "user@example.jp");
    try {
        PostAll(http, "https://localhost:" + std::to_string(port) + "/api/userauth/", 1024);
        // Getting here means PostAll returned a response, which must not happen when nothing
        // listens.
        FAIL() << "the request went through";
    } catch (const Tavon::httpclientexceptionA& e) {
        EXPECT_NE(e.OsError(), 0u);
        EXPECT_EQ(e.Failure(), plat::InternetFailure::ConnectFailed) << e.what();
    }
}

}  // namespace
