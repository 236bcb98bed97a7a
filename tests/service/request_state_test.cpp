// What the polling window sees of a request while the service holds its answer, and how each
// request treats a cancel flag left from an earlier run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "service/ServiceClient.h"
#include "tests/service/service_fixture.h"

namespace {

class RequestStateTest : public servicetest::ServiceTest {
protected:
    size_t stalls(const std::string& path) const {
        const std::string log = standin().errorLog();
        const std::string line = "stalling " + path;
        size_t count = 0;
        for (size_t pos = log.find(line); pos != std::string::npos; pos = log.find(line, pos + 1)) {
            ++count;
        }
        return count;
    }
};

TEST_F(RequestStateTest, BusyUntilTheFinalStatusAndOnlyUploadsPost) {
    struct Case {
        const char* endpoint;
        const char* path;
        std::function<int(CServiceClient&)> run;
        int32_t result;
        bool posting;      // m_bPosting while the answer is held
        int32_t percent;   // m_nPercent while the answer is held; -1: not looked at
        bool cancelAfter;  // the stale cancel flag after the request
    } const cases[] = {
        {"auth", "/api/userauth/", [](CServiceClient& c) { return c.Authenticate(); },
         CServiceClient::CS_AUTH_OK, false, -1, true},
        {"post", "/api/post/", [](CServiceClient& c) { return c.Upload(); },
         CServiceClient::CS_UPLOAD_OK, true, 100, false},
        {"log", "/api/log/uploader.php", [](CServiceClient& c) { return c.PostUploadLog(); },
         CServiceClient::CS_LOG_OK, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        CServiceClient client;
        prepare(client);
        client.AddReceiver("Ichiro", "ichiro@example.jp");
        client.AddFile(dir.writeFile("a.txt", "abc").string());
        // Left from an earlier run: a final status, a percentage and a cancel request.
        client.m_nStatus = CServiceClient::CS_COMM_ERROR;
        client.m_nPercent = 55;
        client.m_bCancel = true;

        const size_t before = stalls(c.path);
        standin().setFault("stall", c.endpoint);
        int result = -1;
        std::thread worker([&] { result = c.run(client); });
        // The worker stores the percentage of its last step just after the service has the
        // whole body, so wait for both.
        EXPECT_TRUE(servicetest::WaitUntil([&] {
            return stalls(c.path) > before && (c.percent < 0 || client.m_nPercent == c.percent);
        })) << "percent "
            << client.m_nPercent;
        EXPECT_EQ(client.m_nStatus.load(), CServiceClient::CS_BUSY);
        EXPECT_EQ(client.m_bPosting.load(), c.posting);
        standin().setFault("", c.endpoint);
        worker.join();

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(client.m_nStatus.load(), c.result);
        EXPECT_FALSE(client.m_bPosting.load());
        EXPECT_EQ(client.m_bCancel.load(), c.cancelAfter);
    }
}

TEST(CancelRequest, TakenUntilDeliveredAndClearedForTheNextRun) {
    CServiceClient client;
    EXPECT_TRUE(client.RequestCancel());
    EXPECT_TRUE(client.m_bCancel.load());

    client.ResetCancel();
    EXPECT_FALSE(client.m_bCancel.load());
    client.m_bDelivered = true;  // as the upload leaves it once its values are out
    EXPECT_FALSE(client.RequestCancel());
    EXPECT_FALSE(client.m_bCancel.load());

    // A window starting its next run must not be refused on account of the last one.
    client.ResetCancel();
    EXPECT_FALSE(client.m_bDelivered.load());
    EXPECT_TRUE(client.RequestCancel());
}

}  // namespace
