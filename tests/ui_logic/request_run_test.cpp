#include <gtest/gtest.h>

#include "res/message_types.h"
#include "res/strings.h"
#include "service/ServiceClient.h"
#include "ui/logic/request_run.h"

namespace {

using uilogic::RunResult;

struct VerdictCase {
    int32_t kind;
    int32_t status;
    RunResult result;
    unsigned messageId;  // 0: no message
    int boxType;
    int exitCode;
    bool askAccount;
};

class InterpretRunTest : public ::testing::TestWithParam<VerdictCase> {};

// The windows and the command line read the same verdict: what a final status means for the
// sequence, which message tells the user, and which exit code stands for it.
TEST_P(InterpretRunTest, StatusToVerdict) {
    const auto& c = GetParam();
    const auto v = uilogic::InterpretRun(c.kind, c.status);
    EXPECT_EQ(v.result, c.result);
    EXPECT_EQ(v.message, c.messageId ? LoadAppString(static_cast<uint16_t>(c.messageId)) : "");
    if (c.messageId) {
        EXPECT_EQ(v.boxType, c.boxType);
    }
    EXPECT_EQ(v.exitCode, c.exitCode);
    EXPECT_EQ(v.askAccount, c.askAccount);
}

constexpr int32_t kT = CServiceClient::RK_TRANSFER;
constexpr int32_t kM = CServiceClient::RK_MYFOLDER;
constexpr int32_t kL = CServiceClient::RK_UPLOAD_LOG;
constexpr auto kOk = RunResult::Accepted;
constexpr auto kStop = RunResult::Stopped;

INSTANTIATE_TEST_SUITE_P(
    Table, InterpretRunTest,
    ::testing::Values(
        VerdictCase{kT, CServiceClient::CS_UPLOAD_OK, kOk, 0, 0, uilogic::kExitOk, false},
        VerdictCase{kM, CServiceClient::CS_UPLOAD_OK, kOk, 0, 0, uilogic::kExitOk, false},
        // Sent, but a source stays: the sequence goes on after the warning.
        VerdictCase{kM, CServiceClient::CS_DELETE_FAILED, kOk, IDS_WARN_DELETE_FAILED,
                    MB_ICONEXCLAMATION, uilogic::kExitRemovalFailed, false},
        VerdictCase{kT, CServiceClient::CS_AUTH_ERROR, kStop, IDS_ERR_ACCOUNT_WRONG, MB_ICONERROR,
                    uilogic::kExitAccount, true},
        VerdictCase{kM, CServiceClient::CS_STORE_FAILED, kStop, IDS_ERR_STORE_FAILED, MB_ICONERROR,
                    uilogic::kExitMyFolderFull, false},
        VerdictCase{kT, CServiceClient::CS_SERVER_ERROR, kStop, IDS_ERR_CANNOT_CONNECT,
                    MB_ICONERROR, uilogic::kExitCommunication, false},
        VerdictCase{kT, CServiceClient::CS_COMM_ERROR, kStop, IDS_ERR_CANNOT_CONNECT, MB_ICONERROR,
                    uilogic::kExitCommunication, false},
        VerdictCase{kT, CServiceClient::CS_CANCELLED, kStop, 0, 0, uilogic::kExitCancelled, false},
        VerdictCase{kL, CServiceClient::CS_LOG_OK, kOk, 0, 0, uilogic::kExitOk, false},
        // The uploads were accepted before the log request: any failure of it only warns that
        // the history is missing.
        VerdictCase{kL, CServiceClient::CS_SERVER_ERROR, kStop, IDS_WARN_HISTORY_NOT_FETCHED,
                    MB_ICONEXCLAMATION, uilogic::kExitNoHistory, false},
        VerdictCase{kL, CServiceClient::CS_COMM_ERROR, kStop, IDS_WARN_HISTORY_NOT_FETCHED,
                    MB_ICONEXCLAMATION, uilogic::kExitNoHistory, false},
        // Cancelled, it is still a sent upload without its history (not 130, which a script
        // may take for "nothing sent").
        VerdictCase{kL, CServiceClient::CS_CANCELLED, kStop, 0, 0, uilogic::kExitNoHistory,
                    false}));

// Once an upload's whole body reached the service, no usable answer means "sent, outcome
// unknown", not "cannot connect"; a verdict the service did give stands as it is, and before the
// last byte nothing changes.
TEST(InterpretRunDelivered, NoUsableAnswerAfterTheBodyIsNotCannotConnect) {
    const CServiceClient::FailureReason cut{CServiceClient::FailureReason::Kind::Transport,
                                            plat::InternetFailure::ConnectionCut, 0, "cut"};
    const struct {
        int32_t kind;
        int32_t status;
        bool delivered;
        unsigned messageId;
        int exitCode;
    } cases[] = {
        {kT, CServiceClient::CS_COMM_ERROR, true, IDS_WARN_ANSWER_LOST, uilogic::kExitAnswerLost},
        {kM, CServiceClient::CS_SERVER_ERROR, true, IDS_WARN_ANSWER_LOST, uilogic::kExitAnswerLost},
        {kT, CServiceClient::CS_NONE, true, IDS_WARN_ANSWER_LOST, uilogic::kExitAnswerLost},
        {kT, CServiceClient::CS_COMM_ERROR, false, IDS_ERR_CANNOT_CONNECT,
         uilogic::kExitCommunication},
        {kM, CServiceClient::CS_STORE_FAILED, true, IDS_ERR_STORE_FAILED,
         uilogic::kExitMyFolderFull},
        {kT, CServiceClient::CS_AUTH_ERROR, true, IDS_ERR_ACCOUNT_WRONG, uilogic::kExitAccount},
        {kL, CServiceClient::CS_COMM_ERROR, true, IDS_WARN_HISTORY_NOT_FETCHED,
         uilogic::kExitNoHistory},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.status << "/" << c.delivered);
        const auto v = uilogic::InterpretRun(c.kind, c.status, {}, cut, c.delivered);
        EXPECT_EQ(v.result, kStop);
        EXPECT_EQ(v.message, LoadAppString(static_cast<uint16_t>(c.messageId)));
        EXPECT_EQ(v.exitCode, c.exitCode);
        if (c.exitCode == uilogic::kExitAnswerLost) {
            EXPECT_EQ(v.boxType, MB_ICONEXCLAMATION);
            EXPECT_EQ(v.detail, "通信が途中で切断されました。");
        }
    }
}

// A file that could not be sent, or was not removed, is named with its reason.
TEST(InterpretRunFileIssues, NameTheFileAndWhy) {
    using P = CServiceClient::FileProblem;
    const struct {
        P problem;
        const char* text;
    } reasons[] = {
        {P::Unreadable, "/home/u/報告書.pdf を読み込めないため、送信を中止しました。"},
        {P::BeingRemoved, "/home/u/報告書.pdf は削除中のため、送信を中止しました。"},
        {P::InUse, "/home/u/報告書.pdf は別のプログラムが使用中のため、削除しませんでした。"},
        {P::Changed, "/home/u/報告書.pdf は送信後に変更されたため、削除しませんでした。"},
        {P::NotPermitted, "/home/u/報告書.pdf を削除する権限がないため、削除しませんでした。"},
        {P::OtherLinks,
         "/home/u/報告書.pdf は別の名前(ハードリンク)からも参照されているため、"
         "この名前だけを削除しました。内容は残っています。"},
        {P::WipeFailed, "/home/u/報告書.pdf の削除に失敗しました。"},
        {P::Stopped, "/home/u/報告書.pdf は削除を中断したため、残っています。"},
    };
    for (const auto& r : reasons) {
        EXPECT_EQ(uilogic::FileIssueText({"/home/u/報告書.pdf", r.problem}), r.text);
    }

    const auto unsent =
        uilogic::InterpretRun(kT, CServiceClient::CS_FILE_ERROR, {{"/tmp/a.txt", P::BeingRemoved}});
    EXPECT_EQ(unsent.result, kStop);
    EXPECT_EQ(unsent.boxType, MB_ICONERROR);
    EXPECT_EQ(unsent.exitCode, uilogic::kExitInvalid);
    EXPECT_EQ(unsent.message, "/tmp/a.txt は削除中のため、送信を中止しました。");

    // Sent, two files kept: one line each, and the sequence goes on.
    const auto kept = uilogic::InterpretRun(kM, CServiceClient::CS_DELETE_FAILED,
                                            {{"/a", P::InUse}, {"/b", P::NotPermitted}});
    EXPECT_EQ(kept.result, kOk);
    EXPECT_EQ(kept.exitCode, uilogic::kExitRemovalFailed);
    EXPECT_EQ(kept.message,
              "/a は別のプログラムが使用中のため、削除しませんでした。\n"
              "/b を削除する権限がないため、削除しませんでした。");
}

// The reset of a run is the workflow's: whatever an earlier run left, the next one starts busy,
// with nothing sent, asked or reported.
TEST(PrepareRunTest, ClearsWhatAnEarlierRunLeft) {
    service_run::RunState run;
    run.status = CServiceClient::CS_UPLOAD_OK;
    run.percent = 100;
    run.fileIssues.push_back({"/a", CServiceClient::FileProblem::InUse});
    ASSERT_TRUE(run.RequestCancel());
    uilogic::PrepareRun(run);
    EXPECT_EQ(run.status, CServiceClient::CS_BUSY);
    EXPECT_EQ(run.percent, 0);
    EXPECT_FALSE(run.CancelRequested());
    EXPECT_TRUE(run.fileIssues.empty());
}

// The account window and `velkari-upload login` read one verdict of a sign-in.
TEST(InterpretSignInTest, StatusToVerdict) {
    CServiceClient::FailureReason unknown;
    unknown.kind = CServiceClient::FailureReason::Kind::AnswerUnknown;
    const struct {
        int32_t status;
        RunResult result;
        int boxType;
        const char* message;
        const char* detail;
        int exitCode;
    } cases[] = {
        {CServiceClient::CS_AUTH_OK, kOk, 0, "", "", uilogic::kExitOk},
        {CServiceClient::CS_AUTH_ERROR, kStop, MB_ICONEXCLAMATION,
         "設定されたVelkariアカウント又はパスワードが正しくありません", "", uilogic::kExitAccount},
        {CServiceClient::CS_SERVER_ERROR, kStop, MB_ICONEXCLAMATION,
         "Velkariサーバーに接続できません", "サーバーの応答を解釈できません。",
         uilogic::kExitCommunication},
        {CServiceClient::CS_COMM_ERROR, kStop, MB_ICONEXCLAMATION,
         "Velkariサーバーに接続できません", "サーバーの応答を解釈できません。",
         uilogic::kExitCommunication},
        {CServiceClient::CS_NONE, kStop, MB_ICONEXCLAMATION, "Velkariサーバーに接続できません",
         "サーバーの応答を解釈できません。", uilogic::kExitCommunication},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const auto v = uilogic::InterpretSignIn(c.status, unknown);
        EXPECT_EQ(v.result, c.result);
        EXPECT_EQ(v.message, c.message);
        if (*c.message != 0) {
            EXPECT_EQ(v.boxType, c.boxType);
        }
        EXPECT_EQ(v.detail, c.detail);
        EXPECT_EQ(v.exitCode, c.exitCode);
        EXPECT_FALSE(v.askAccount);
    }
}

// Never "set up" unless stored; a failed write names the file.
TEST(InterpretAccountStoredTest, SetUpOnlyWhenStored) {
    const auto stored = uilogic::InterpretAccountStored(true, "/home/u/.config/v.ini");
    EXPECT_EQ(stored.result, kOk);
    EXPECT_EQ(stored.boxType, MB_ICONINFORMATION);
    EXPECT_EQ(stored.message, "Velkariアカウントの設定が完了しました。");
    EXPECT_EQ(stored.exitCode, uilogic::kExitOk);

    const auto failed = uilogic::InterpretAccountStored(false, "/home/u/.config/v.ini");
    EXPECT_EQ(failed.result, kStop);
    EXPECT_EQ(failed.boxType, MB_ICONERROR);
    EXPECT_EQ(failed.message,
              "Velkariアカウントの設定を保存できませんでした。\n/home/u/.config/v.ini "
              "に書き込めません。");
    EXPECT_EQ(failed.exitCode, uilogic::kExitSettings);
}

// One rule for the exit code of an attempt that met several outcomes: the first one that is
// worth a code stands.
TEST(ExitCodeAfterTest, TheFirstOutcomeWorthACodeStands) {
    using namespace uilogic;
    const struct {
        int sofar;
        int next;
        int expected;
    } cases[] = {
        {kExitOk, kExitOk, kExitOk},
        {kExitOk, kExitNoHistory, kExitNoHistory},
        {kExitOk, kExitHistory, kExitHistory},
        {kExitOk, kExitRemovalFailed, kExitRemovalFailed},
        // A source left on disk outranks what failed after it.
        {kExitRemovalFailed, kExitNoHistory, kExitRemovalFailed},
        {kExitRemovalFailed, kExitHistory, kExitRemovalFailed},
        {kExitRemovalFailed, kExitCommunication, kExitRemovalFailed},
        {kExitRemovalFailed, kExitCancelled, kExitRemovalFailed},
        {kExitRemovalFailed, kExitOk, kExitRemovalFailed},
        {kExitNoHistory, kExitOk, kExitNoHistory},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExitCodeAfter(c.sofar, c.next), c.expected) << c.sofar << " then " << c.next;
    }
}

}  // namespace
