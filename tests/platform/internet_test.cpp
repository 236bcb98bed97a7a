// The push-style transport on its own: a head announcing the length, slices, the answer.
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "platform/internet.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using plat::UniqueInternetHandle;

// Each test gets a fresh temporary folder and TLS server. SetUp points VELKARI_CA_FILE at the
// server's CA file, so the transport is expected to accept the server's certificate, and TearDown
// removes the variable.
class Transport : public ::testing::Test {
protected:
    void SetUp() override { setenv("VELKARI_CA_FILE", server.caFile().c_str(), 1); }
    void TearDown() override { unsetenv("VELKARI_CA_FILE"); }

    // An internet handle, a connection to the server and a POST request for `object`.
    void Open(const std::string& object, uint32_t receiveTimeoutMs = 120000,
              uint32_t accessType = plat::kAccessDirect) {
        // The agent string given here is later expected as the request's User-Agent header. The
        // access type is a parameter so that the proxy test can ask for preconfigured access.
        internet.reset(plat::InternetOpen("agent/1", accessType, nullptr, nullptr, 0));
        ASSERT_TRUE(internet);
        connection.reset(plat::InternetConnect(internet.get(), "127.0.0.1", server.port()));
        ASSERT_TRUE(connection);
        // The receive time-out is set on the connection. The silent-server test passes 300 ms, so
        // its wait fails quickly rather than after the 120000 ms default.
        ASSERT_TRUE(plat::InternetSetOption(connection.get(), plat::kOptionReceiveTimeout,
                                            &receiveTimeoutMs, sizeof receiveTimeoutMs));
        request.reset(plat::HttpOpenRequest(connection.get(), "POST", object.c_str(), "HTTP/1.1",
                                            "*/*", plat::kFlagSecure));
        ASSERT_TRUE(request);
        const std::string header = "Content-Type: text/plain\r\n";
        ASSERT_TRUE(plat::HttpAddRequestHeaders(request.get(), header.c_str(),
                                                static_cast<uint32_t>(header.size()),
                                                plat::kAddHeaderAdd));
    }

    // Returns true only when the call succeeds and every byte was taken, so a short write counts
    // as a failure.
    bool Write(const std::string& bytes) {
        uint32_t written = 0;
        const bool ok = plat::InternetWriteFile(request.get(), bytes.data(),
                                                static_cast<uint32_t>(bytes.size()), &written);
        return ok && written == bytes.size();
    }

    // The folder is declared before the server because the server is built from dir.path().
    // Members are destroyed in reverse order, so the request closes first and the folder goes
    // last.
    testsupport::TempDir dir;
    testsupport::TlsServer server{dir.path()};
    UniqueInternetHandle internet, connection, request;
};

// 100000 bytes are announced first and then written in 10240-byte slices: 9 full slices make 92160
// bytes, and substr clamps the last slice to 7840 bytes.
TEST_F(Transport, SlicesArriveAsOneBodyOfTheAnnouncedLength) {
    Open("/p?q=1");
    const std::string body = testsupport::makeBytes(100000, 5);
    ASSERT_TRUE(plat::HttpSendRequestEx(request.get(), static_cast<uint32_t>(body.size())));
    for (size_t at = 0; at < body.size(); at += 10240) {
        ASSERT_TRUE(Write(body.substr(at, 10240)));
    }
    ASSERT_TRUE(plat::HttpEndRequest(request.get()));
    uint32_t status = 0;
    uint32_t size = sizeof status;
    ASSERT_TRUE(plat::HttpQueryInfo(request.get(), plat::kQueryStatusCode | plat::kQueryFlagNumber,
                                    &status, &size));
    EXPECT_EQ(status, 200u);
    char text[64];
    uint32_t textSize = 0;
    // A null buffer with a size of zero fails with kErrorInsufficientBuffer and reports the size
    // needed. That size is 3, which is the two characters of "OK" plus the terminating NUL.
    EXPECT_FALSE(plat::HttpQueryInfo(request.get(), plat::kQueryStatusText, nullptr, &textSize));
    EXPECT_EQ(plat::InternetLastError(), plat::kErrorInsufficientBuffer);
    EXPECT_EQ(textSize, 3u);
    textSize = sizeof text;
    ASSERT_TRUE(plat::HttpQueryInfo(request.get(), plat::kQueryStatusText, text, &textSize));
    EXPECT_STREQ(text, "OK");
    char answer[64];
    uint32_t read = 0;
    ASSERT_TRUE(plat::InternetReadFile(request.get(), answer, sizeof answer, &read));
    EXPECT_EQ(std::string(answer, read), "resp:ok");

    // at(0) throws if the server recorded no request.
    const auto got = server.requests().at(0);
    EXPECT_EQ(got.requestLine, "POST /p?q=1 HTTP/1.1");
    EXPECT_TRUE(got.body == body);
    EXPECT_EQ(got.header("Content-Length"), "100000");
    EXPECT_EQ(got.header("User-Agent"), "agent/1");
    EXPECT_EQ(got.header("Content-Type"), "text/plain");
    EXPECT_EQ(got.headerCount("Expect"), 0u);
}

// A 3 MiB answer, 3145728 bytes, is read through a 10239-byte buffer. That takes 307 full reads
// and a last read of 2355 bytes. The loop starts with read at 1 so that it runs at least once, and
// it stops on the first read that returns 0 bytes.
TEST_F(Transport, LargeAnswerStreamsThroughTheCappedBuffer) {
    testsupport::TlsServer::Options options;
    options.responseBody = testsupport::makeBytes(3 * 1024 * 1024, 9);
    server.setOptions(options);
    Open("/");
    ASSERT_TRUE(plat::HttpSendRequestEx(request.get(), 2));
    ASSERT_TRUE(Write("ab"));
    ASSERT_TRUE(plat::HttpEndRequest(request.get()));
    std::string received;
    char buffer[10239];
    for (uint32_t read = 1; read > 0;) {
        ASSERT_TRUE(plat::InternetReadFile(request.get(), buffer, sizeof buffer, &read));
        received.append(buffer, read);
    }
    EXPECT_TRUE(received == options.responseBody);
}

// With 10 bytes announced, an 11-byte write is refused. Ending the request after only 5 of the 10
// bytes fails with kErrorIncorrectHandleState.
TEST_F(Transport, BodyNeverGoesPastOrStopsShortOfTheAnnouncedLength) {
    Open("/");
    ASSERT_TRUE(plat::HttpSendRequestEx(request.get(), 10));
    EXPECT_FALSE(Write("0123456789A"));
    ASSERT_TRUE(Write("01234"));
    EXPECT_FALSE(plat::HttpEndRequest(request.get()));
    EXPECT_EQ(plat::InternetLastError(), plat::kErrorIncorrectHandleState);
}

// The silent server never answers, so ending the request fails with kErrorTimeout once the 300 ms
// receive time-out passes.
TEST_F(Transport, NoProgressWithinTheReceiveTimeOutFails) {
    testsupport::TlsServer::Options options;
    options.silent = true;
    server.setOptions(options);
    Open("/", 300);
    ASSERT_TRUE(plat::HttpSendRequestEx(request.get(), 5));
    ASSERT_TRUE(Write("12345"));
    EXPECT_FALSE(plat::HttpEndRequest(request.get()));
    EXPECT_EQ(plat::InternetLastError(), plat::kErrorTimeout);
}

// Removing the variable set in SetUp leaves the self-signed certificate untrusted. Sending then
// fails with an error at or above kErrorInternetBase and a non-empty error text.
TEST_F(Transport, CaFileReplacesTheSystemStore) {
    // Without the bundle the self-signed certificate is not trusted.
    unsetenv("VELKARI_CA_FILE");
    Open("/");
    EXPECT_FALSE(plat::HttpSendRequestEx(request.get(), 5));
    EXPECT_GE(plat::InternetLastError(), plat::kErrorInternetBase);
    EXPECT_STRNE(plat::InternetLastErrorText(), "");
}

TEST_F(Transport, PreconfiguredAccessTakesProxiesFromTheEnvironment) {
    // A proxy that is not there: the request fails through it unless the host is exempt or the
    // access is direct.
    setenv("https_proxy", "http://127.0.0.1:9", 1);
    struct Case {
        uint32_t access;
        const char* noProxy;
        bool reaches;
    };
    for (const Case c : {Case{plat::kAccessPreconfig, nullptr, false},
                         Case{plat::kAccessPreconfig, "127.0.0.1", true},
                         Case{plat::kAccessDirect, nullptr, true}}) {
        if (c.noProxy) {
            setenv("no_proxy", c.noProxy, 1);
        } else {
            unsetenv("no_proxy");
        }
        Open("/", 120000, c.access);
        // The && stops at the first step that fails, and the outcome of the whole chain is
        // compared with c.reaches.
        EXPECT_EQ(plat::HttpSendRequestEx(request.get(), 2) && Write("ok") &&
                      plat::HttpEndRequest(request.get()),
                  c.reaches)
            << c.access << " " << (c.noProxy ? c.noProxy : "");
        // Open resets the internet handle first, so the old request is released here before its
        // parent handles are replaced.
        request.reset();
    }
    unsetenv("https_proxy");
    unsetenv("no_proxy");
}

// Access type 0 is accepted and 3 is refused. A request cannot be opened on an internet handle
// that is not a connection, and closing null fails.
TEST(TransportHandles, WrongKindsAndNullAreRefused) {
    UniqueInternetHandle internet(plat::InternetOpen("a", 0, nullptr, nullptr, 0));
    ASSERT_TRUE(internet);
    EXPECT_EQ(plat::HttpOpenRequest(internet.get(), "POST", "/", "HTTP/1.1", "*/*", 0), nullptr);
    EXPECT_EQ(plat::InternetLastError(), plat::kErrorIncorrectHandleType);
    EXPECT_FALSE(plat::InternetCloseHandle(nullptr));
    EXPECT_EQ(plat::InternetOpen("a", 3, nullptr, nullptr, 0), nullptr);
}

}  // namespace
