// Uploads over a slow link: an upload lasts as long as its bytes keep moving, however many
// receive time-outs that is, and its answer is read; a service that falls silent is still given
// up after about one time-out.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "service/ServiceClient.h"
#include "tests/service/service_fixture.h"
#include "tests/support/tcp_relay.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::TcpRelay;

constexpr auto kTimeout = 2s;

class SlowLinkTest : public servicetest::ServiceTest {
protected:
    // A transfer to one recipient over `relay`, with the short time-out.
    void prepareTransfer(CServiceClient& client, const TcpRelay& relay, const std::string& bytes) {
        env.set("VELKARI_SERVICE_URL", relay.url());
        prepare(client);
        client.m_nKind = CServiceClient::RK_TRANSFER;
        client.AddReceiver("Ichiro", "ichiro@example.jp");
        client.AddFile(dir.writeFile("big.bin", bytes).string());
    }
};

TEST_F(SlowLinkTest, AnUploadLastingManyTimeOutsSucceedsAndItsAnswerIsRead) {
    // 8 MB at 1 MB/s: about four time-outs of sending, with megabytes still queued in the
    // client's socket after the last byte is handed over.
    TcpRelay relay(standin().port(), {.upBytesPerSecond = 1'000'000});
    const std::string bytes = testsupport::makeBytes(8'000'000, 7);
    CServiceClient client(kTimeout);
    prepareTransfer(client, relay, bytes);
    CServiceClient::RunState run;

    const auto start = Clock::now();
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK) << run.failureReason.text;
    EXPECT_GT(Clock::now() - start, 3 * kTimeout);

    const auto stored = standin().requests("transfer");
    ASSERT_FALSE(stored.empty());
    const auto& parts = stored.back().parts;
    ASSERT_TRUE(parts.back().isFile);
    EXPECT_EQ(testsupport::readFile(parts.back().storedFile), bytes);
}

TEST_F(SlowLinkTest, ASilentServiceIsGivenUpAfterAboutOneTimeOut) {
    // Every byte arrives, then the answer never comes.
    TcpRelay relay(standin().port(), {.upBytesPerSecond = 1'000'000});
    standin().setFault("stall", "post");
    CServiceClient client(kTimeout);
    prepareTransfer(client, relay, testsupport::makeBytes(500'000, 8));
    CServiceClient::RunState run;

    const auto start = Clock::now();
    EXPECT_EQ(client.Upload(run), CServiceClient::CS_COMM_ERROR);
    const auto took = Clock::now() - start;
    EXPECT_TRUE(run.Delivered());
    EXPECT_GE(took, kTimeout);
    EXPECT_LT(took, kTimeout + 4s);
    EXPECT_EQ(run.failureReason.kind, CServiceClient::FailureReason::Kind::Transport);
    standin().setFault("", "post");
}

}  // namespace
