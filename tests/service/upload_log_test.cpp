#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/ServiceClient.h"
#include "tests/service/service_fixture.h"

namespace {

class UploadLogTest : public servicetest::ServiceTest {};

// True only for non-empty text whose first and last characters are not whitespace: "a b" passes,
// while " a" and "" fail.
bool Trimmed(const std::string& s) {
    const char* blanks = " \t\r\n\v\f";
    return !s.empty() && std::string(blanks).find(s.front()) == std::string::npos &&
           std::string(blanks).find(s.back()) == std::string::npos;
}

TEST_F(UploadLogTest, SendsTheIdentifiersOfBothUploadsTransferFirst) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    client.AddFile(dir.writeFile("a.txt", "abc").string());
    client.m_nKind = CServiceClient::RK_TRANSFER;
    // One RunState serves every call: the transfer fills m_strTransferGid and the my-folder upload
    // fills m_strStoreGid.
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);

    client.m_nKind = CServiceClient::RK_UPLOAD_LOG;
    ASSERT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    // The run still carries the uploads' progress, yet the log post must end with posting cleared
    // and percent back at 0.
    EXPECT_FALSE(run.posting.load());
    EXPECT_EQ(run.percent.load(), 0);
    const auto log = standin().requests("log").back();
    // The transfer identifier goes out before the store identifier, so parts 1 and 2 are checked
    // in that order.
    EXPECT_EQ(log.names(), (std::vector<std::string>{"axstoken", "gid[]", "gid[]", "ma"}));
    EXPECT_EQ(log.parts[1].value, client.m_strTransferGid);
    EXPECT_EQ(log.parts[2].value, client.m_strStoreGid);
    EXPECT_TRUE(Trimmed(client.m_strLogAnswer)) << client.m_strLogAnswer;
}

TEST_F(UploadLogTest, OnlyTheIdentifiersThatAreSet) {
    struct Case {
        std::string transferGid;
        std::string storeGid;
        std::vector<std::string> names;
    } const cases[] = {
        {"T-1", "", {"axstoken", "gid[]", "ma"}},
        {"", "S-1", {"axstoken", "gid[]", "ma"}},
        {"", "", {"axstoken", "ma"}},
    };
    // Each case uses a fresh client, and an empty identifier sends no "gid[]" part at all.
    for (const Case& c : cases) {
        CServiceClient client;
        CServiceClient::RunState run;
        prepare(client);
        client.m_strTransferGid = c.transferGid;
        client.m_strStoreGid = c.storeGid;
        ASSERT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
        const auto log = standin().requests("log").back();
        EXPECT_EQ(log.names(), c.names);
        // With three parts exactly one identifier is set, so joining both gives that one: "T-1" +
        // "" is "T-1".
        if (c.names.size() == 3) {
            EXPECT_EQ(log.parts[1].value, c.transferGid + c.storeGid);
        }
    }
}

TEST_F(UploadLogTest, ValuesGoOutAsTheirOwnBytes) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    // Shift-JIS bytes for "テスト": not UTF-8, so a UTF-8 conversion would refuse them.
    client.m_strTransferGid = "\x83\x65\x83\x58\x83\x67";
    ASSERT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    EXPECT_EQ(standin().requests("log").back().parts[1].value, "\x83\x65\x83\x58\x83\x67");
}

TEST_F(UploadLogTest, LongHistoryIsReadWholeAndTrimmed) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("Ichiro", "ichiro@example.jp");
    // Because the history repeats the message, 30,000 characters push the answer past the 30,000
    // checked below.
    client.m_strMessage = std::string(30'000, 'm');  // the history repeats the message
    client.AddFile(dir.writeFile("a.txt", "abc").string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);

    ASSERT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    EXPECT_GT(client.m_strLogAnswer.size(), 30'000u);
    EXPECT_NE(client.m_strLogAnswer.find(client.m_strMessage), std::string::npos);
    // rfind starting at position 0 checks only whether the answer begins with the heading.
    EXPECT_EQ(client.m_strLogAnswer.rfind("Velkari upload history", 0), 0u);
    EXPECT_TRUE(Trimmed(client.m_strLogAnswer));
}

TEST_F(UploadLogTest, HistoryPastTheAnswerCapIsACommunicationError) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_strLogAnswer = "earlier history";
    // The history repeats each recipient's name and the message; the stand-in takes text
    // values of up to 1 MiB, so five of them make an answer past 4 MiB.
    const std::string longText(1024 * 1024 - 16, 'n');
    // Four names plus the message make five values of 1,048,560 bytes each, 5,242,800 in all, past
    // the 4,194,304 of 4 MiB.
    for (int i = 0; i < 4; ++i) {
        client.AddReceiver(longText, "r" + std::to_string(i) + "@example.jp");
    }
    client.m_strMessage = longText;
    client.AddFile(dir.writeFile("a.txt", "abc").string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);

    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_COMM_ERROR);
    EXPECT_TRUE(client.m_strLogAnswer == "earlier history");  // (never print megabytes)
}

TEST_F(UploadLogTest, FailuresKeepTheEarlierHistory) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    // A first successful post sets the history that every failing case must leave untouched.
    ASSERT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    const std::string history = client.m_strLogAnswer;
    ASSERT_FALSE(history.empty());
    struct Case {
        const char* fault;
        int32_t result;
    } const cases[] = {
        {"500", CServiceClient::CS_SERVER_ERROR},
        {"drop", CServiceClient::CS_COMM_ERROR},
        // The service's own error answers are not the history.
        {"autherror", CServiceClient::CS_SERVER_ERROR},
        {"storefail", CServiceClient::CS_SERVER_ERROR},
    };
    for (const Case& c : cases) {
        // The fault is set only on "log", and each later case replaces the one before.
        standin().setFault(c.fault, "log");
        EXPECT_EQ(client.PostUploadLog(run), c.result) << c.fault;
        EXPECT_EQ(client.m_strLogAnswer, history) << c.fault;
    }
    // Anything else counts as the history, "resp:ok" too: its text is not searched.
    standin().setFault("garbage", "log");
    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK);
    EXPECT_EQ(client.m_strLogAnswer, "%%garbage%% 0x7f<>{};;not an answer at all");
}

}  // namespace
