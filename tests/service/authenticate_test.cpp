#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "service/ServiceClient.h"
#include "service/answer.h"
#include "tests/service/service_fixture.h"
#include "tests/support/closed_port.h"
#include "tests/support/scoped_env.h"

namespace {

using servicetest::kMail;
using servicetest::kPassword;

class AuthenticateTest : public servicetest::ServiceTest {};

using testsupport::ClosedPort;

TEST_F(AuthenticateTest, PasswordWhenGivenOtherwiseTheToken) {
    const std::string valid = standin().login(kMail, kPassword);
    struct Case {
        const char* password;
        std::string token;
        int32_t result;
    } const cases[] = {
        {kPassword, "not-a-token", CServiceClient::CS_AUTH_OK},  // the token is not sent
        {"wrong", valid, CServiceClient::CS_AUTH_ERROR},         // the password is what counts
        {"", valid, CServiceClient::CS_AUTH_OK},
        {"", "", CServiceClient::CS_AUTH_ERROR},  // an empty token is still sent, and refused
    };
    for (const Case& c : cases) {
        CServiceClient client;
        CServiceClient::RunState run;
        client.m_strMailAddr = kMail;
        client.m_strPassword = c.password;
        client.m_strAccessToken = c.token;
        EXPECT_EQ(client.Authenticate(run), c.result) << c.password << " / " << c.token;
        EXPECT_EQ(run.status.load(), c.result);
        if (c.result == CServiceClient::CS_AUTH_OK) {
            EXPECT_FALSE(client.m_strAccessToken.empty());
            EXPECT_NE(client.m_strAccessToken, c.token);
            EXPECT_EQ(run.percent.load(), 100);
        }
        EXPECT_FALSE(run.posting.load());
    }
}

TEST_F(AuthenticateTest, NewTokenWorksForTheNextRequest) {
    CServiceClient client;
    CServiceClient::RunState run;
    client.m_strMailAddr = kMail;
    client.m_strPassword = kPassword;
    ASSERT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
    client.m_strPassword.clear();
    EXPECT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
}

TEST_F(AuthenticateTest, TakesTheMyFolderFigures) {
    CServiceClient uploader;
    CServiceClient::RunState uploaderRun;
    prepare(uploader);
    uploader.m_nKind = CServiceClient::RK_MYFOLDER;
    uploader.AddFile(dir.writeFile("stored.bin", std::string(4321, 'x')).string());
    ASSERT_EQ(uploader.Upload(uploaderRun), CServiceClient::CS_UPLOAD_OK);

    CServiceClient client;

    CServiceClient::RunState run;
    prepare(client);
    ASSERT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK);
    EXPECT_EQ(client.m_nMyFolderSize, 4321);
    EXPECT_EQ(client.m_nMyFolderFreeCapa, 1024 * 1024 * 1024 - 4321);
}

TEST_F(AuthenticateTest, FailuresGiveTheirStatusAndKeepTheToken) {
    struct Case {
        const char* fault;
        int32_t result;
    } const cases[] = {
        {"500", CServiceClient::CS_SERVER_ERROR},
        {"garbage", CServiceClient::CS_NONE},
        {"autherror", CServiceClient::CS_AUTH_ERROR},
        {"drop", CServiceClient::CS_COMM_ERROR},
    };
    for (const Case& c : cases) {
        CServiceClient client;
        CServiceClient::RunState run;
        prepare(client);
        standin().setFault(c.fault, "auth");
        const std::string token = client.m_strAccessToken;
        EXPECT_EQ(client.Authenticate(run), c.result) << c.fault;
        if (c.result != CServiceClient::CS_AUTH_ERROR) {
            EXPECT_EQ(client.m_strAccessToken, token) << c.fault;
        }
        standin().setFault("", "auth");
    }
}

// A sign-in with a password exists to store the account: "resp:ok" without a token that can be
// stored is a service error. A check with the stored token needs no new one, but an empty or
// garbled one it gives is a service error too (the upload would carry it), and the token in
// hand is kept.
TEST_F(AuthenticateTest, AcceptedSignInWithoutAUsableTokenIsAServiceError) {
    for (const char* fault : {"notoken", "emptytoken", "badtoken"}) {
        SCOPED_TRACE(fault);
        CServiceClient check;
        CServiceClient::RunState checkRun;
        prepare(check);  // signs in for a token while no fault is set
        const std::string stored = check.m_strAccessToken;
        standin().setFault(fault, "auth");

        CServiceClient signIn;

        CServiceClient::RunState signInRun;
        signIn.m_strMailAddr = kMail;
        signIn.m_strPassword = kPassword;
        EXPECT_EQ(signIn.Authenticate(signInRun), CServiceClient::CS_SERVER_ERROR);
        EXPECT_EQ(signInRun.status.load(), CServiceClient::CS_SERVER_ERROR);

        const bool absent = std::string(fault) == "notoken";
        EXPECT_EQ(check.Authenticate(checkRun),
                  absent ? CServiceClient::CS_AUTH_OK : CServiceClient::CS_SERVER_ERROR);
        EXPECT_EQ(check.m_strAccessToken, stored);
        standin().setFault("", "auth");
    }
}

TEST(AuthAnswer, UsableTokens) {
    EXPECT_TRUE(service_answer::IsUsableToken("0123abcd"));
    EXPECT_TRUE(service_answer::IsUsableToken("トークン"));
    EXPECT_FALSE(service_answer::IsUsableToken(std::nullopt));
    EXPECT_FALSE(service_answer::IsUsableToken(""));
    EXPECT_FALSE(service_answer::IsUsableToken("ab\x80"));
    EXPECT_FALSE(service_answer::IsUsableToken("ab\xE3\x81"));
}

TEST_F(AuthenticateTest, NoServerIsACommunicationError) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.m_nMyFolderSize = 77;
    testsupport::ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", "https://127.0.0.1:" + std::to_string(ClosedPort()));
    EXPECT_EQ(client.Authenticate(run), CServiceClient::CS_COMM_ERROR);
    EXPECT_EQ(client.m_nMyFolderSize, 77);
}

// The command line and the progress window run the sign-in and the upload as one; a Cancel
// while the service holds the sign-in ends the run at once, without waiting for the answer.
TEST_F(AuthenticateTest, CancelWhileTheServiceHoldsTheSignInEndsTheRunPromptly) {
    CServiceClient client;
    CServiceClient::RunState run;
    prepare(client);
    client.AddReceiver("A", "a@example.jp");
    client.AddFile(dir.writeFile("a.txt", "abc").string());
    const auto before = standin().requests("transfer").size();
    standin().setFault("stall", "auth");
    const int authBefore = standin().authCount();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        client.AuthenticateAndUpload(run);
        done = true;
    });
    ASSERT_TRUE(servicetest::WaitUntil([&] { return standin().authCount() == authBefore + 1; }));
    EXPECT_TRUE(run.RequestCancel());
    // Well inside the receive time-out of 120 s, with the answer still held.
    EXPECT_TRUE(servicetest::WaitUntil([&] { return done.load(); }, std::chrono::seconds(5)));
    standin().setFault("", "auth");
    worker.join();

    EXPECT_EQ(run.status.load(), CServiceClient::CS_CANCELLED);
    EXPECT_FALSE(run.posting.load());
    EXPECT_EQ(standin().requests("transfer").size(), before);
}

}  // namespace
