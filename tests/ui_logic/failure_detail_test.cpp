/*
 * Tests that FailureDetailText turns a run's failure reason into one plain Japanese sentence,
 * taking the host, host with port, and CA bundle path from the environment. It also tests that
 * InterpretRun attaches that sentence as detail only for outcomes about reaching the service, and
 * leaves the message, box type and exit code as they are.
 */
#include "ui/logic/failure_detail.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "res/message_types.h"
#include "res/strings.h"
#include "tests/support/scoped_env.h"
#include "ui/logic/request_run.h"

namespace {

using Reason = CServiceClient::FailureReason;
using Kind = Reason::Kind;
using F = plat::InternetFailure;

// Builds a transport-kind reason; text carries the lower layer's own wording and defaults to
// empty.
Reason Transport(F failure, std::string text = {}) {
    Reason r;
    r.kind = Kind::Transport;
    r.transport = failure;
    r.text = std::move(text);
    return r;
}

class FailureDetail : public testing::Test {
protected:
    // The expected sentences name exactly what is set here: the host alone, the host with its
    // port, or the bundle path.
    void SetUp() override {
        env.set("VELKARI_SERVICE_URL", "https://velkari.test:8443");
        env.set("VELKARI_CA_FILE", "/etc/velkari/ca.pem");
    }

    testsupport::ScopedEnv env;
};

TEST_F(FailureDetail, SaysWhyInPlainWordsNamingWhatTheUserCanCheck) {
    Reason status;
    status.kind = Kind::HttpStatus;
    status.httpStatus = 500;
    status.text = "Internal Server Error";
    // A copy with its text cleared, showing that the sentence then keeps the status code and drops
    // the phrase after it.
    Reason bareStatus = status;
    bareStatus.text.clear();
    Reason tooLarge;
    tooLarge.kind = Kind::AnswerTooLarge;
    Reason unknown;
    unknown.kind = Kind::AnswerUnknown;
    Reason internal;
    internal.kind = Kind::ServiceError;
    // Every transport failure has its own wording; Other never passes the layer's text through,
    // and a default-constructed reason yields an empty string.
    const struct {
        Reason reason;
        const char* text;
    } cases[] = {
        {Transport(F::CertificateUntrusted), "サーバーの証明書が信頼されていません。"},
        {Transport(F::CertificateNameMismatch),
         "サーバーの証明書が接続先 velkari.test のものではありません。"},
        {Transport(F::CertificateExpired),
         "サーバーの証明書の有効期限が切れています (または有効期間前です)。"},
        {Transport(F::CaFileUnusable),
         "信頼する証明書のファイル /etc/velkari/ca.pem が見つからないか、読み込めません。"},
        {Transport(F::ConnectionRefused), "velkari.test:8443 への接続が拒否されました。"},
        {Transport(F::HostNotFound), "サーバー velkari.test が見つかりません。"},
        {Transport(F::ProxyNotFound), "プロキシサーバーが見つかりません。"},
        {Transport(F::ProxyUnreachable), "プロキシサーバーに接続できません。"},
        {Transport(F::ConnectTimedOut), "velkari.test:8443 への接続がタイムアウトしました。"},
        {Transport(F::ReceiveTimedOut), "サーバーからの応答が途絶えました (タイムアウト)。"},
        {Transport(F::AnswerTimedOut), "サーバーの応答が制限時間内に終わりませんでした。"},
        {Transport(F::ConnectionCut), "通信が途中で切断されました。"},
        // Nothing plainer to say, and never the layer's English.
        {Transport(F::Other, "Unsupported protocol (12001)"),
         "サーバーとの通信中にエラーが発生しました。"},
        {Transport(
             F::Other,
             "CHttpClientT::_ProceedUploadContext: The file grew while it was being sent (f)."),
         "サーバーとの通信中にエラーが発生しました。"},
        {internal, "サーバー内部でエラーが発生しました。"},
        {status, "サーバーがエラーを返しました (HTTP 500 Internal Server Error)。"},
        {bareStatus, "サーバーがエラーを返しました (HTTP 500)。"},
        {tooLarge, "サーバーの応答が大きすぎます。"},
        {unknown, "サーバーの応答を解釈できません。"},
        {Reason{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uilogic::FailureDetailText(c.reason), c.text);
    }
    // Without a bundle of its own the program trusts the system's.
    unsetenv("VELKARI_CA_FILE");
    // With the variable unset, the same failure speaks of the system's certificates and names no
    // path.
    EXPECT_EQ(uilogic::FailureDetailText(Transport(F::CaFileUnusable)),
              "システムの信頼する証明書を読み込めません。");
}

// The reason goes with message 303 and with the warning that the history is missing; never
// with a verdict whose message already says everything.
TEST_F(FailureDetail, GoesWithTheVerdictsAboutReachingTheService) {
    // One shared reason, so each verdict's detail is either exactly this sentence or empty.
    const Reason refused = Transport(F::ConnectionRefused);
    const std::string why = uilogic::FailureDetailText(refused);
    // Communication errors, server errors and CS_NONE carry the detail across kinds; auth
    // rejection, store failure, cancellation and success carry none.
    const struct {
        int32_t kind;
        int32_t status;
        bool detailed;
    } cases[] = {
        {CServiceClient::RK_TRANSFER, CServiceClient::CS_COMM_ERROR, true},
        {CServiceClient::RK_TRANSFER, CServiceClient::CS_SERVER_ERROR, true},
        {CServiceClient::RK_MYFOLDER, CServiceClient::CS_NONE, true},
        {CServiceClient::RK_UPLOAD_LOG, CServiceClient::CS_COMM_ERROR, true},
        {CServiceClient::RK_TRANSFER, CServiceClient::CS_AUTH_ERROR, false},
        {CServiceClient::RK_MYFOLDER, CServiceClient::CS_STORE_FAILED, false},
        {CServiceClient::RK_TRANSFER, CServiceClient::CS_CANCELLED, false},
        {CServiceClient::RK_TRANSFER, CServiceClient::CS_UPLOAD_OK, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto verdict = uilogic::InterpretRun(c.kind, c.status, {}, refused);
        // The status is traced so that a failing case shows which outcome it was.
        EXPECT_EQ(verdict.detail, c.detailed ? why : "");
    }
    // The message itself stays as it was.
    const auto verdict = uilogic::InterpretRun(CServiceClient::RK_TRANSFER,
                                               CServiceClient::CS_COMM_ERROR, {}, refused);
    // Adding the detail changes none of the verdict's other fields.
    EXPECT_EQ(verdict.message, LoadAppString(IDS_ERR_CANNOT_CONNECT));
    EXPECT_EQ(verdict.boxType, MB_ICONERROR);
    EXPECT_EQ(verdict.exitCode, uilogic::kExitCommunication);
}

}  // namespace
