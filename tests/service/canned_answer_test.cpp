// Requests against a minimal TLS server that answers whatever a test sets, for answers the
// stand-in never gives, and to see the exact form fields of the authentication request.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "service/ServiceClient.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

// Each test points the client at its own loopback TLS server through two environment variables,
// then sets the server's canned status and body with answer() before calling the client.
class CannedAnswerTest : public testing::Test {
protected:
    // The variables are set in the body because the server's port and CA file exist only after the
    // member initializer has built the server.
    CannedAnswerTest() : server(dir.path()) {
        env.set("VELKARI_SERVICE_URL", "https://127.0.0.1:" + std::to_string(server.port()));
        env.set("VELKARI_CA_FILE", server.caFile().string());
    }

    // Replaces the server's options for every later request. The reason phrase is OK for 200 and
    // Error for any other status, so 403 gives Error.
    void answer(uint32_t status, const std::string& body) {
        testsupport::TlsServer::Options options;
        options.status = status;
        options.reason = status == 200 ? "OK" : "Error";
        options.responseBody = body;
        server.setOptions(options);
    }

    // The form-field names of the last request, in wire order.
    std::vector<std::string> fieldNames() const {
        // Reads the body of the most recent recorded request, so at least one request must have
        // been made before this is called.
        const std::string body = server.requests().back().body;
        // Group 1 captures the quoted field name: a part headed Content-Disposition: form-data;
        // name="pw" yields pw. The pattern is static, so it is compiled once for all calls.
        static const std::regex name("Content-Disposition: form-data; name=\"([^\"]*)\"");
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(body.begin(), body.end(), name);
             it != std::sregex_iterator(); ++it) {
            names.push_back((*it)[1]);
        }
        return names;
    }

    // Declared before server. Members are built in declaration order, so the folder already exists
    // when server(dir.path()) runs.
    testsupport::TempDir dir;

    testsupport::ScopedEnv env;
    testsupport::TlsServer server;
};

TEST_F(CannedAnswerTest, AuthenticationSendsPasswordOrTokenToItsPath) {
    answer(200, "resp:ok;token:T");
    CServiceClient client;
    CServiceClient::RunState run;
    client.m_strMailAddr = "user@example.jp";
    client.m_strPassword = "secret";
    client.m_strAccessToken = "stored";
    ASSERT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
    const auto request = server.requests().back();
    EXPECT_EQ(request.requestLine, "POST /api/userauth/ HTTP/1.1");
    EXPECT_EQ(request.header("User-Agent"), "127.0.0.1 uploader Core.1.02");
    EXPECT_EQ(fieldNames(), (std::vector<std::string>{"ma", "pw"}));
    // With a password set, the stored token must not appear anywhere in the body.
    EXPECT_EQ(request.body.find("stored"), std::string::npos);

    client.m_strPassword.clear();
    client.m_strAccessToken.clear();
    ASSERT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
    EXPECT_EQ(fieldNames(), (std::vector<std::string>{"axstoken", "ma"}));
}

// Every case starts from token old and size 7, so the expectations show which answer fields the
// client takes. An autherror answer still stores its token, and a non-200 status ignores the whole
// body.
TEST_F(CannedAnswerTest, AuthenticationAnswers) {
    struct Case {
        uint32_t status;
        std::string body;
        int32_t result;
        std::string token;  // "old" when the answer must not touch it
        int32_t size;       // 7 when the answer must not touch it
    } const cases[] = {
        {200, "resp:autherror;token:NEW", CServiceClient::CS_AUTH_ERROR, "NEW", 7},
        {200, "resp:ok;myfoldersize:5\r\n", CServiceClient::CS_AUTH_OK, "old", 5},
        {200, "", CServiceClient::CS_NONE, "old", 7},
        {200, "resp:ok;token:" + std::string(25'000, 't'), CServiceClient::CS_AUTH_OK,
         std::string(25'000, 't'), 7},
        {500, "resp:ok;token:NEW;myfoldersize:1", CServiceClient::CS_SERVER_ERROR, "old", 7},
        {403, "resp:ok", CServiceClient::CS_SERVER_ERROR, "old", 7},
    };
    for (const Case& c : cases) {
        answer(c.status, c.body);
        CServiceClient client;
        CServiceClient::RunState run;
        client.m_strMailAddr = "user@example.jp";
        client.m_strAccessToken = "old";
        client.m_nMyFolderSize = 7;
        // The first 40 characters of the body name the failing case, which keeps the
        // 25,000-character token case short.
        EXPECT_EQ(client.Authenticate(run), c.result) << c.body.substr(0, 40);
        // Compared as a boolean, so a failure prints only that prefix and not both strings.
        EXPECT_TRUE(client.m_strAccessToken == c.token) << c.body.substr(0, 40);
        EXPECT_EQ(client.m_nMyFolderSize, c.size) << c.body.substr(0, 40);
    }
}

// "resp:internalerror" after the whole body: the service said it failed, which is its own reason,
// not an answer that cannot be read.
TEST_F(CannedAnswerTest, InternalErrorIsTheServicesOwnFailure) {
    const auto file = dir.writeFile("a.txt", "data");
    const struct {
        std::string body;
        int32_t status;
        CServiceClient::FailureReason::Kind kind;
    } cases[] = {
        {"resp:internalerror", CServiceClient::CS_SERVER_ERROR,
         CServiceClient::FailureReason::Kind::ServiceError},
        {"resp:whatever", CServiceClient::CS_NONE,
         CServiceClient::FailureReason::Kind::AnswerUnknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        answer(200, c.body);
        CServiceClient client;
        CServiceClient::RunState run;
        client.m_strMailAddr = "user@example.jp";
        client.m_strAccessToken = "token";
        client.m_nKind = CServiceClient::RK_TRANSFER;
        client.AddReceiver("", "to@example.jp");
        client.AddFile(file.string());
        EXPECT_EQ(client.Upload(run), c.status);
        // The request went out in both cases. Only the answer read after the whole body decides
        // the status and the kind.
        EXPECT_TRUE(run.Delivered());
        EXPECT_EQ(run.failureReason.kind, c.kind);
    }
}

// A history with NUL bytes, one of them in the first of several pieces the answer is read in:
// everything but the NULs is saved, nothing after a NUL goes missing.
TEST_F(CannedAnswerTest, UploadLogKeepsEveryByteAroundNulBytes) {
    std::string history = "Velkari upload history\n";
    std::string expected = history;
    for (int i = 0; i < 3000; ++i) {
        history += "line " + std::to_string(i) + (i % 1000 == 7 ? std::string(1, '\0') : "") + "\n";
        expected += "line " + std::to_string(i) + "\n";
    }
    answer(200, history);
    CServiceClient client;
    CServiceClient::RunState run;
    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    // The saved history ends without the final newline, so the last character of expected is
    // dropped.
    EXPECT_EQ(client.m_strLogAnswer, expected.substr(0, expected.size() - 1));
}

TEST_F(CannedAnswerTest, UploadLogKeepsAnEmptyOrBlankFramedHistory) {
    struct Case {
        std::string body;
        std::string history;
    } const cases[] = {
        {"", ""},
        {"\r\n\r\n  line 1\r\n\r\nline 3\r\n\r\n", "line 1\r\n\r\nline 3"},
    };
    for (const Case& c : cases) {
        answer(200, c.body);
        CServiceClient client;
        CServiceClient::RunState run;
        // A stale value that each answer must overwrite, the empty body included.
        client.m_strLogAnswer = "earlier";
        EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
        EXPECT_EQ(client.m_strLogAnswer, c.history);
    }
}

}  // namespace
