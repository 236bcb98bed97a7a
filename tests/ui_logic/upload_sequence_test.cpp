#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "service/ServiceClient.h"
#include "tests/support/scoped_env.h"
#include "ui/logic/upload_sequence.h"

namespace {

using uilogic::RunResult;
using uilogic::TransferRequest;

constexpr RunResult kOk = RunResult::Accepted;
constexpr RunResult kStop = RunResult::Stopped;

// One request as the runner saw it in the client.
struct Run {
    int32_t kind;
    bool removal;
    bool operator==(const Run&) const = default;
};

// Records each request and answers with the next result from `results` (accepted when they run
// out).
struct RecordingRunner {
    explicit RecordingRunner(CServiceClient& c) : client(&c) {}
    CServiceClient* client;
    std::vector<RunResult> results;
    std::vector<Run> runs;

    uilogic::RunRequestFn fn() {
        return [this] {
            runs.push_back({client->m_nKind, client->m_bDeleteAfterUpload});
            const size_t i = runs.size() - 1;
            return i < results.size() ? results[i] : kOk;
        };
    }
};

TransferRequest Request(bool withRecipient, bool myFolder, bool remove) {
    TransferRequest r;
    r.recipients.resize(4);
    if (withRecipient) {
        r.recipients[0] = {"一", "one@example.jp"};
    }
    r.storeInMyFolder = myFolder;
    r.removeAfterUpload = remove;
    return r;
}

constexpr int32_t kT = CServiceClient::RK_TRANSFER;
constexpr int32_t kM = CServiceClient::RK_MYFOLDER;
constexpr int32_t kL = CServiceClient::RK_UPLOAD_LOG;

struct OrderCase {
    bool recipient, myFolder, remove;
    std::vector<Run> expected;
};

class SequenceOrderTest : public ::testing::TestWithParam<OrderCase> {};

TEST_P(SequenceOrderTest, RequestsAndRemovalSwitch) {
    const auto& c = GetParam();
    const auto request = Request(c.recipient, c.myFolder, c.remove);
    CServiceClient client;
    RecordingRunner runner(client);
    const auto outcome = uilogic::SendTransfer(request, client, runner.fn());
    EXPECT_EQ(outcome.messageId, 0u);
    EXPECT_TRUE(outcome.sequence.completed);
    EXPECT_EQ(runner.runs, c.expected);
}

// The log request's removal value is whatever the last upload left; it removes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, SequenceOrderTest,
    ::testing::Values(
        // Transfer and my folder with removal: the files stay for the my-folder upload.
        OrderCase{true, true, true, {{kT, false}, {kM, true}, {kL, true}}},
        OrderCase{true, true, false, {{kT, false}, {kM, false}, {kL, false}}},
        OrderCase{true, false, true, {{kT, true}, {kL, true}}},
        OrderCase{false, true, true, {{kM, true}, {kL, true}}},
        OrderCase{false, true, false, {{kM, false}, {kL, false}}}));

TEST(SequenceStopTest, AFailedUploadStopsTheSequenceAtThatRequest) {
    for (int stopAt = 0; stopAt < 2; ++stopAt) {
        CServiceClient client;
        RecordingRunner runner(client);
        runner.results = {kOk, kOk, kOk};
        runner.results[stopAt] = kStop;
        const auto outcome = uilogic::SendTransfer(Request(true, true, false), client, runner.fn());
        EXPECT_FALSE(outcome.sequence.completed);
        EXPECT_EQ(runner.runs.size(), static_cast<size_t>(stopAt + 1));
        EXPECT_EQ(outcome.sequence.stoppedKind, (std::vector<int32_t>{kT, kM})[stopAt]);
        EXPECT_TRUE(outcome.finish.historyText.empty());
    }
}

// The transfer was accepted, then the my-folder upload was not: the outcome says the files went
// to the recipients, with the transfer's date line, so that no front end sends them again.
TEST(SequenceStopTest, AStoppedMyFolderAfterAnAcceptedTransferIsAPartialSuccess) {
    const struct {
        bool recipient;
        std::vector<RunResult> results;
        bool partly;
    } cases[] = {
        {true, {kOk, kStop}, true},
        {true, {kStop}, false},
        {false, {kStop}, false},
    };
    for (const auto& c : cases) {
        CServiceClient client;
        client.m_strTransferDate = "1700000000";
        RecordingRunner runner(client);
        runner.results = c.results;
        const auto outcome =
            uilogic::SendTransfer(Request(c.recipient, true, false), client, runner.fn());
        EXPECT_FALSE(outcome.sequence.completed);
        EXPECT_EQ(outcome.sequence.transferAccepted, c.partly);
        EXPECT_EQ(!outcome.partlySentText.empty(), c.partly);
        if (c.partly) {
            EXPECT_NE(outcome.partlySentText.find("ファイル転送完了日時"), std::string::npos)
                << outcome.partlySentText;
            EXPECT_EQ(outcome.partlySentText.find('\r'), std::string::npos);
        }
    }
}

// Once every upload was accepted the attempt is complete: a failed history request must not
// leave the transfer open for a second sending of the same files.
TEST(SequenceStopTest, AFailedHistoryRequestStillCompletesWithoutHistory) {
    CServiceClient client;
    RecordingRunner runner(client);
    runner.results = {kOk, kOk, kStop};
    client.m_strLogAnswer = "stale";
    const auto outcome = uilogic::SendTransfer(Request(true, true, false), client, runner.fn());
    EXPECT_TRUE(outcome.sequence.completed);
    EXPECT_FALSE(outcome.sequence.historyFetched);
    EXPECT_EQ(runner.runs.size(), 3u);
    EXPECT_FALSE(outcome.finish.historyFetched);
    EXPECT_TRUE(outcome.finish.historyText.empty());
}

TEST(SequenceStopTest, ValidationFailureSendsNothing) {
    CServiceClient client;
    RecordingRunner runner(client);
    auto request = Request(false, false, false);
    EXPECT_EQ(uilogic::SendTransfer(request, client, runner.fn()).messageId, 304u);
    request.recipients[2].address = "no-at-sign";
    request.storeInMyFolder = true;
    EXPECT_EQ(uilogic::SendTransfer(request, client, runner.fn()).messageId, 312u);
    EXPECT_TRUE(runner.runs.empty());
    EXPECT_TRUE(client.m_arrReceiverAddrs.empty());
}

TEST(SequenceResultTest, CompletedUploadCarriesHistoryAndDateLines) {
    testsupport::ScopedEnv env;
    env.set("TZ", "JST-9");
    CServiceClient client;
    const auto outcome = uilogic::SendTransfer(Request(true, true, false), client, [&client] {
        const int32_t kind = client.m_nKind;
        // Stands for the service's answers the requests leave in the client.
        if (kind == kT) {
            client.m_strTransferDate = "1700000000";
        } else if (kind == kM) {
            client.m_strStoreDate = "1700000061";
        } else {
            client.m_strLogAnswer = "history\nline 2";
        }
        return kOk;
    });
    ASSERT_TRUE(outcome.sequence.completed);
    EXPECT_TRUE(outcome.finish.historyFetched);
    EXPECT_EQ(outcome.finish.historyText, "history\nline 2");
    EXPECT_EQ(outcome.finish.datesText,
              "ファイル転送完了日時: 2023年11月15日 07時13分20秒\r\n"
              "マイフォルダ格納日時: 2023年11月15日 07時14分21秒\r\n");
}

}  // namespace
