// The requests of one attempt (authentication, transfer, authentication, my folder, upload log)
// go over one connection when the server keeps it; after a failed request the next connects
// afresh.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "service/ServiceClient.h"
#include "tests/service/service_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

// Runs the requests of a transfer stored in my folder too, as the upload window does (each one
// a run of its own), and checks that each one succeeded.
void RunAttempt(CServiceClient& client) {
    CServiceClient::RunState run;
    client.m_nKind = CServiceClient::RK_TRANSFER;
    run.Reset();
    EXPECT_EQ(client.AuthenticateAndUpload(run), CServiceClient::CS_UPLOAD_OK);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    run.Reset();
    EXPECT_EQ(client.AuthenticateAndUpload(run), CServiceClient::CS_UPLOAD_OK);
    run.Reset();
    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
}

void Prepare(CServiceClient& client, const std::string& file) {
    client.m_strMailAddr = servicetest::kMail;
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddFile(file);
}

// The minimal TLS server stands in for the service: it answers every request "resp:ok" and
// tells which connection carried it.
class ReuseOnMinimalServer : public ::testing::Test {
protected:
    void SetUp() override {
        env.set("VELKARI_SERVICE_URL", server.url(""));
        env.set("VELKARI_CA_FILE", server.caFile().string());
        Prepare(client, file);
        client.m_strAccessToken = "token";
    }

    testsupport::ScopedEnv env;
    testsupport::TempDir dir;
    testsupport::TlsServer server{dir.path()};
    std::string file = dir.writeFile("report.bin", testsupport::makeBytes(200000, 2)).string();
    CServiceClient client;
    CServiceClient::RunState run;
};

TEST_F(ReuseOnMinimalServer, OneAttemptGoesOverOneConnection) {
    RunAttempt(client);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    for (const auto& r : requests) {
        EXPECT_EQ(r.connection, 1u) << r.requestLine;
        EXPECT_TRUE(r.complete) << r.requestLine;
    }
    EXPECT_EQ(server.connections(), 1u);
}

TEST_F(ReuseOnMinimalServer, RequestAfterAFailedOneConnectsAfresh) {
    EXPECT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
    testsupport::TlsServer::Options failing;
    failing.status = 500;
    failing.reason = "Internal Server Error";
    server.setOptions(failing);
    client.m_nKind = CServiceClient::RK_TRANSFER;
    EXPECT_EQ(client.Upload(run), CServiceClient::CS_SERVER_ERROR);
    server.setOptions({});
    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].connection, requests[0].connection);
    EXPECT_GT(requests[2].connection, requests[1].connection);
}

// The stand-in keeps a connection for up to five requests: an attempt's five need one, seen
// by a relay that counts the connections on their way.
class ReuseOnStandin : public servicetest::ServiceTest {};

TEST_F(ReuseOnStandin, OneAttemptOpensOneConnection) {
    testsupport::TcpRelay relay(standin().port());
    testsupport::ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", relay.url());
    CServiceClient client;
    CServiceClient::RunState run;
    Prepare(client, dir.writeFile("report.bin", testsupport::makeBytes(200000, 2)).string());
    client.m_strAccessToken = standin().login(servicetest::kMail, servicetest::kPassword);
    const size_t stored = standin().requests().size();
    RunAttempt(client);
    EXPECT_EQ(standin().requests().size(), stored + 3);
    EXPECT_EQ(relay.connections(), 1u);
}

}  // namespace
