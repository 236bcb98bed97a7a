// Requests in one shared session reuse its connection; after one that failed or was cancelled
// the next connects afresh.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "http/client.h"
#include "http/session.h"
#include "tests/http/http_fixture.h"

using namespace Tavon;
using namespace httptest;

namespace {

// This is also the User-Agent the wire tests expect; each session here is built with it.
constexpr const char* kAgent = "127.0.0.1 uploader Core.1.02";

class Session : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // After the server's certificate is trusted: a session takes the trust along.
        session = std::make_shared<CHttpSessionT>(kAgent);
    }

    // Each client gets its own parameter map but shares the fixture's session, and, as the first
    // test shows, its connection.
    std::unique_ptr<CHttpClientT> SessionClient() {
        auto client = NewClient();
        client->SetSession(session);
        return client;
    }

    // A request of the session that goes through and whose answer is read to its end.
    void Good(const std::string& path) {
        auto client = SessionClient();
        client->AddParam("ma", "m@example.jp");
        client->AddParam("upfiles[]", file.c_str(), ParamFile);
        auto response = RunContext(*client, server->url(path), 10240).response;
        ASSERT_TRUE(response);
        EXPECT_EQ(response->GetStatus(), 200u);
        uint8_t buffer[10240];
        while (response->ReadContent(buffer) > 0) {
        }
    }

    std::shared_ptr<CHttpSessionT> session;
    // Initialized while the fixture is built, after the ServerTest base and its dir exist. The
    // 300,000 bytes take about 30 slices of 10240 per request.
    std::string file = dir.writeFile("data.bin", testsupport::makeBytes(300000, 3)).string();
};

TEST_F(Session, RequestsOfOneSessionGoOverOneConnectionWithTheSameBytes) {
    Good("/api/userauth/");
    Good("/api/post/");
    Good("/api/log/uploader.php");
    // The server counted a single connection for all three session requests.
    EXPECT_EQ(server->connections(), 1u);

    // A client of its own session sends the same head (once the shared one let go of its
    // connection: the server serves one at a time).
    session.reset();
    auto alone = NewClient();
    alone->AddParam("ma", "m@example.jp");
    alone->AddParam("upfiles[]", file.c_str(), ParamFile);
    ASSERT_TRUE(RunContext(*alone, server->url("/api/post/"), 10240).response);
    // Requests 1 and 3 are the same /api/post/ request, sent with and without the shared session.
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const auto& r : requests) {
        EXPECT_TRUE(r.complete);
    }
    EXPECT_EQ(requests[1].requestLine, requests[3].requestLine);
    // Only the sizes are compared, because each client draws its own boundary of the same length.
    EXPECT_EQ(requests[1].body.size(), requests[3].body.size());
    // Takes the headers by value and cuts each Content-Type just before "boundary=". The other
    // headers stay as they are.
    auto withoutBoundary = [](auto headers) {
        for (auto& [name, value] : headers) {
            if (name == "Content-Type") {
                value = value.substr(0, value.find("boundary="));
            }
        }
        return headers;
    };
    EXPECT_EQ(withoutBoundary(requests[1].headers), withoutBoundary(requests[3].headers));
}

// Declared ahead so that Spoiler can hold a pointer to one of its members.
class SessionAfter;

// One row of the SessionAfter table: a label for failure messages and the member to run.
struct Spoiler {
    const char* what;
    // Runs a request of the session that does not end cleanly.
    void (SessionAfter::*run)();
};

class SessionAfter : public Session, public ::testing::WithParamInterface<Spoiler> {
public:
    // Twelve steps of 10240 send the head and eleven slices (112,640 bytes) of the 300,000-byte
    // file, so the cancel lands mid-body.
    void Cancelled() {
        auto client = SessionClient();
        client->AddParam("upfiles[]", file.c_str(), ParamFile);
        client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
        for (int i = 0; i < 12; ++i) {
            ASSERT_FALSE(client->ProceedContext(10240));
        }
        EXPECT_TRUE(client->CancelContext());
    }

    // Against a silent server, three steps of 1024 send the "ma" head, its value and the closing
    // delimiter. The fourth step waits for an answer, and the abort check set just before it makes
    // that step throw.
    void AbortedAwaitingTheAnswer() {
        testsupport::TlsServer::Options options;
        options.silent = true;
        server->setOptions(options);
        auto client = SessionClient();
        std::atomic<bool> abort{false};
        client->SetAbortCheck([&] { return abort.load(); });
        client->AddParam("ma", "m@example.jp");
        client->BeginUploadContext(server->url("/api/userauth/").c_str(), kServiceFlags);
        ASSERT_FALSE(client->ProceedContext(1024));
        ASSERT_FALSE(client->ProceedContext(1024));
        ASSERT_FALSE(client->ProceedContext(1024));
        abort = true;
        EXPECT_THROW(client->ProceedContext(1024), httpclientexceptionA);
        // Restores the default options so that the following request is answered.
        server->setOptions({});
    }

    // Two steps send the head and the first 10,240 bytes. The file is then cut to 100 bytes, so
    // the reads fall short of the size the request was begun with and a later step throws.
    void FailedOnAFileThatShrank() {
        const std::string shrinking = dir.writeFile("shrinks.bin", std::string(50000, 's'));
        auto client = SessionClient();
        client->AddParam("upfiles[]", shrinking.c_str(), ParamFile);
        client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
        ASSERT_FALSE(client->ProceedContext(10240));
        ASSERT_FALSE(client->ProceedContext(10240));
        std::filesystem::resize_file(shrinking, 100);
        // The loop has no exit of its own; only the exception ends it.
        EXPECT_THROW(
            for (;;) { client->ProceedContext(10240); }, httpclientexceptionA);
    }

    void CutByTheServer() {
        testsupport::TlsServer::Options options;
        // The server drops the connection after 100,000 body bytes, a third of the file.
        options.closeAfterBodyBytes = 100000;
        server->setOptions(options);
        auto client = SessionClient();
        client->AddParam("upfiles[]", file.c_str(), ParamFile);
        client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
        EXPECT_THROW(
            for (;;) { client->ProceedContext(10240); }, httpclientexceptionA);
        server->setOptions({});
    }
};

// Each spoiler runs between two good requests of the same session.
TEST_P(SessionAfter, RequestConnectsAfresh) {
    Good("/first");
    (this->*GetParam().run)();
    Good("/after");
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 3u) << GetParam().what;
    // The spoiled request went over the first request's connection; the next one did not.
    EXPECT_EQ(requests[1].connection, requests[0].connection) << GetParam().what;
    // A larger connection number for the third request shows that it did not reuse the connection
    // of the spoiled request.
    EXPECT_GT(requests[2].connection, requests[1].connection) << GetParam().what;
    EXPECT_EQ(requests[2].requestLine, "POST /after HTTP/1.1");
    EXPECT_TRUE(requests[2].complete);
}

INSTANTIATE_TEST_SUITE_P(Table, SessionAfter,
                         ::testing::Values(Spoiler{"cancelled mid-body", &SessionAfter::Cancelled},
                                           Spoiler{"aborted awaiting the answer",
                                                   &SessionAfter::AbortedAwaitingTheAnswer},
                                           Spoiler{"failed on a file that shrank",
                                                   &SessionAfter::FailedOnAFileThatShrank},
                                           Spoiler{"cut by the server mid-body",
                                                   &SessionAfter::CutByTheServer}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// The server closes after each answer, so the second request needs a new connection, yet its TLS
// handshake resumes the session's earlier one.
TEST_F(Session, ServerThatClosesEachConnectionStillSeesTheTlsSessionResumed) {
    testsupport::TlsServer::Options options;
    options.closeAfterAnswer = true;
    server->setOptions(options);
    Good("/one");
    Good("/two");
    EXPECT_EQ(server->connections(), 2u);
    EXPECT_EQ(server->resumedHandshakes(), 1u);
}

}  // namespace
