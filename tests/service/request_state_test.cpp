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
    using Run = CServiceClient::RunState;
    struct Case {
        const char* endpoint;
        const char* path;
        std::function<int(CServiceClient&, Run&)> run;
        int32_t result;
        bool posting;     // posting while the answer is held
        int32_t percent;  // the percentage while the answer is held; -1: not looked at
    } const cases[] = {
        {"auth", "/api/userauth/", [](CServiceClient& c, Run& r) { return c.Authenticate(r); },
         CServiceClient::CS_AUTH_OK, false, -1},
        {"post", "/api/post/", [](CServiceClient& c, Run& r) { return c.Upload(r); },
         CServiceClient::CS_UPLOAD_OK, true, 100},
        {"log", "/api/log/uploader.php",
         [](CServiceClient& c, Run& r) { return c.PostUploadLog(r); }, CServiceClient::CS_LOG_OK,
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endpoint);
        CServiceClient client;
        Run run;
        prepare(client);
        client.AddReceiver("Ichiro", "ichiro@example.jp");
        client.AddFile(dir.writeFile("a.txt", "abc").string());
        // Left from an earlier run: a final status, a percentage and a cancel request; the new
        // run's reset forgets them.
        run.status = CServiceClient::CS_COMM_ERROR;
        run.percent = 55;
        run.RequestCancel();
        run.Reset();

        const size_t before = stalls(c.path);
        standin().setFault("stall", c.endpoint);
        int result = -1;
        std::thread worker([&] { result = c.run(client, run); });
        // The worker stores the percentage of its last step just after the service has the
        // whole body, so wait for both.
        EXPECT_TRUE(servicetest::WaitUntil([&] {
            return stalls(c.path) > before && (c.percent < 0 || run.percent == c.percent);
        })) << "percent "
            << run.percent;
        EXPECT_EQ(run.status.load(), CServiceClient::CS_BUSY);
        EXPECT_EQ(run.posting.load(), c.posting);
        standin().setFault("", c.endpoint);
        worker.join();

        EXPECT_EQ(result, c.result);
        EXPECT_EQ(run.status.load(), c.result);
        EXPECT_FALSE(run.posting.load());
    }
}

// A Cancel pressed after the run was reset and before its worker began is kept: the upload and
// the upload log send nothing. The sign-in of the account window cannot be cancelled.
TEST_F(RequestStateTest, ACancelAskedBeforeTheRequestBeganIsKept) {
    using Run = CServiceClient::RunState;
    struct Case {
        const char* kind;
        std::function<int(CServiceClient&, Run&)> run;
        int32_t result;
    } const cases[] = {
        {"transfer", [](CServiceClient& c, Run& r) { return c.Upload(r); },
         CServiceClient::CS_CANCELLED},
        {"transfer", [](CServiceClient& c, Run& r) { return c.AuthenticateAndUpload(r); },
         CServiceClient::CS_CANCELLED},
        {"log", [](CServiceClient& c, Run& r) { return c.PostUploadLog(r); },
         CServiceClient::CS_CANCELLED},
        {"auth", [](CServiceClient& c, Run& r) { return c.Authenticate(r); },
         CServiceClient::CS_AUTH_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CServiceClient client;
        Run run;
        prepare(client);
        client.AddReceiver("Ichiro", "ichiro@example.jp");
        client.AddFile(dir.writeFile("a.txt", "abc").string());
        const size_t transfers = standin().requests("transfer").size();
        run.Reset();
        ASSERT_TRUE(run.RequestCancel());

        EXPECT_EQ(c.run(client, run), c.result);
        EXPECT_EQ(run.FinalStatus(), c.result);
        EXPECT_EQ(standin().requests("transfer").size(), transfers);
    }
}

TEST(CancelRequest, TakenUntilDeliveredAndClearedForTheNextRun) {
    CServiceClient::RunState run;
    EXPECT_TRUE(run.RequestCancel());
    EXPECT_TRUE(run.CancelRequested());
    // Once asked, the delivery is refused: nothing goes out after a Cancel.
    EXPECT_FALSE(run.CommitDelivery());
    EXPECT_FALSE(run.Delivered());

    run.Reset();
    EXPECT_FALSE(run.CancelRequested());
    EXPECT_TRUE(run.CommitDelivery());  // as the upload does once its values are out
    EXPECT_FALSE(run.RequestCancel());
    EXPECT_FALSE(run.CancelRequested());

    // A window starting its next run must not be refused on account of the last one.
    run.Reset();
    EXPECT_FALSE(run.Delivered());
    EXPECT_TRUE(run.RequestCancel());
}

// The one reset forgets everything a run reports.
TEST(RunStateReset, StartsABusyRunWithNothingReported) {
    CServiceClient::RunState run;
    run.status = CServiceClient::CS_DELETE_FAILED;
    run.percent = 100;
    run.posting = true;
    run.postedBytes = 10;
    run.totalBytes = 10;
    run.fileIssues.push_back({"/a", CServiceClient::FileProblem::InUse});
    run.failureReason.kind = CServiceClient::FailureReason::Kind::AnswerUnknown;
    ASSERT_TRUE(run.CommitDelivery());
    ASSERT_TRUE(run.TakeFileInHand());
    EXPECT_FALSE(run.RequestStopRemoving());  // a file is in hand: it is finished first
    run.ReleaseFileInHand();
    EXPECT_FALSE(run.TakeFileInHand());  // stopped: no further file

    run.Reset();
    EXPECT_EQ(run.status.load(), CServiceClient::CS_BUSY);
    EXPECT_EQ(run.percent.load(), 0);
    EXPECT_FALSE(run.posting.load());
    EXPECT_EQ(run.postedBytes.load(), 0u);
    EXPECT_EQ(run.totalBytes.load(), 0u);
    EXPECT_TRUE(run.fileIssues.empty());
    EXPECT_EQ(run.failureReason, CServiceClient::FailureReason{});
    EXPECT_FALSE(run.Delivered());
    EXPECT_TRUE(run.TakeFileInHand());  // no stop left from the last run
}

}  // namespace
