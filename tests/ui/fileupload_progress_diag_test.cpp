// The upload progress dialog against the stand-in service: outcomes and their messages, captions,
// Cancel at any moment, and a worker that outlives its dialog.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <chrono>
#include <memory>

#include "platform/settings.h"
#include "res/resource_ids.h"
#include "tests/support/process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/standin.h"
#include "tests/support/tcp_relay.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"
#include "tests/ui/ui_test_support.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/logic/request_run.h"
#include "ui/user_auth_diag.h"

namespace {

using uitest::Message;
using uitest::ShownMessage;
using namespace std::chrono_literals;

constexpr const char* kMail = "user@example.jp";
constexpr const char* kUploading = "アップロード中...";
constexpr const char* kPercentPrefix = "アップロード中... (";

class UploadProgress : public ::testing::Test {
protected:
    void SetUp() override {
        m_standin.exportEnv();
        m_file = m_dir.writeFile("報告書.txt", testsupport::makeBytes(64 * 1024));
        m_dialog = std::make_unique<CFileuploadProgressDiag>(m_settings);
        m_dialog->m_hold = 0ms;
        connect(m_dialog.get());
        fill(client());
    }

    // The account, texts, recipient and file every run sends.
    void fill(CServiceClient& c) {
        c.m_strMailAddr = kMail;
        c.m_strAccessToken = m_standin.login(kMail, "secret");
        c.m_strSubject = "件名";
        c.m_strMessage = "本文";
        c.AddReceiver("受取人", "to@example.jp");
        c.AddFile(m_file.string());
    }

    void connect(CFileuploadProgressDiag* dialog) {
        QObject::connect(
            dialog, &QWidget::windowTitleChanged, dialog,
            [this](const QString& title) { m_captions.push_back(title.toStdString()); });
    }

    CServiceClient& client() { return *m_dialog->m_client; }
    service_run::RunState& run() { return *m_dialog->m_run; }

    // Starts a run of `kind` and waits for the dialog to end itself; returns its result.
    int Run(int kind) {
        client().m_nKind = kind;
        m_dialog->open();
        EXPECT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));
        return m_dialog->result();
    }

    bool SawPercentCaption() const {
        for (const std::string& caption : m_captions) {
            if (caption.rfind(kPercentPrefix, 0) == 0) {
                return true;
            }
        }
        return false;
    }

    testsupport::Standin m_standin;
    testsupport::TempDir m_dir;
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
    ui::MessageRecorder m_messages;
    std::filesystem::path m_file;
    std::unique_ptr<CFileuploadProgressDiag> m_dialog;
    std::vector<std::string> m_captions;
};

TEST_F(UploadProgress, SuccessfulTransferEndsWithOkAndNoMessageAfterShowingThePercentage) {
    // The stand-in holds its answer until the caption shows a percentage, so the tick that
    // shows it cannot be missed.
    m_standin.setFault("stall", "post");
    client().m_nKind = CServiceClient::RK_TRANSFER;
    m_dialog->open();
    EXPECT_EQ(m_captions.front(), kUploading);
    EXPECT_TRUE(m_dialog->IsTimerRunning(CFileuploadProgressDiag::TIMER_UPLOAD));
    ASSERT_TRUE(uitest::WaitUntil([&] { return SawPercentCaption(); }));
    uitest::ExpectTextsFit(m_dialog.get());
    uitest::SaveScreenshot(m_dialog.get(), "upload_progress_dialog");
    m_standin.setFault("", "post");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));

    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_TRUE(m_messages.shown().empty());
    // "アップロード中..." while authenticating, then only percentages, the bar showing the same.
    for (size_t i = 1; i < m_captions.size(); ++i) {
        EXPECT_EQ(m_captions[i].rfind(kPercentPrefix, 0), 0u) << m_captions[i];
    }
    const std::string last = m_captions.back();
    EXPECT_EQ(last,
              std::string(kPercentPrefix) +
                  std::to_string(m_dialog->Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS)->value()) +
                  "%)");
    EXPECT_FALSE(m_dialog->IsTimerRunning(CFileuploadProgressDiag::TIMER_UPLOAD));
    ASSERT_EQ(m_standin.requests("transfer").size(), 1u);
    EXPECT_FALSE(client().m_strTransferDate.empty());
    EXPECT_TRUE(std::filesystem::exists(m_file));
}

TEST_F(UploadProgress, FailuresShowTheirMessageAndReasonAndEndWithCancel) {
    const std::string http500 = "サーバーがエラーを返しました (HTTP 500 Internal Server Error)。";
    const struct {
        const char* name;
        int kind;
        const char* fault;
        const char* endpoint;
        uint16_t message;
        std::string detail;
        int type = MB_ICONERROR;
        size_t fileBytes = 0;  // the file rewritten to this size first; 0 keeps it
    } cases[] = {
        {"storefail", CServiceClient::RK_MYFOLDER, "storefail", "myfolder", IDS_ERR_STORE_FAILED,
         ""},
        // The whole body reached the service before these: sent, whether stored is unknown.
        {"server error", CServiceClient::RK_TRANSFER, "500", "post", IDS_WARN_ANSWER_LOST, http500,
         MB_ICONEXCLAMATION},
        {"garbage answer", CServiceClient::RK_TRANSFER, "garbage", "post", IDS_WARN_ANSWER_LOST,
         "サーバーの応答を解釈できません。", MB_ICONEXCLAMATION},
        // Cut halfway through a body larger than the connection's buffers.
        {"dropped", CServiceClient::RK_TRANSFER, "drop", "post", IDS_ERR_CANNOT_CONNECT,
         "通信が途中で切断されました。", MB_ICONERROR, 48'000'000},
        // The uploads were accepted before: only a warning that the history is missing.
        {"log fails", CServiceClient::RK_UPLOAD_LOG, "500", "log", IDS_WARN_HISTORY_NOT_FETCHED,
         http500, MB_ICONEXCLAMATION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fileBytes != 0) {
            m_dir.writeFile("報告書.txt", testsupport::makeBytes(c.fileBytes));
        }
        m_standin.setFault(c.fault, c.endpoint);
        const size_t before = m_messages.shown().size();
        EXPECT_EQ(Run(c.kind), IDCANCEL);
        ASSERT_EQ(m_messages.shown().size(), before + 1);
        EXPECT_EQ(m_messages.shown().back(),
                  (ShownMessage{c.type, LoadAppString(c.message), c.detail}));
        m_standin.setFault("", c.endpoint);
        if (c.fileBytes != 0) {
            m_dir.writeFile("報告書.txt", testsupport::makeBytes(64 * 1024));
        }
    }
}

// Over a link that passes 1 MB/s, an 8 MB upload lasts four receive time-outs and more: it ends
// with OK as long as bytes move, while a service that then falls silent is given up after about
// one time-out.
TEST_F(UploadProgress, ASlowLinkTakesAsLongAsItNeedsAndSilenceEndsIt) {
    testsupport::TcpRelay relay(m_standin.port(), {.upBytesPerSecond = 1'000'000});
    testsupport::ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", relay.url());
    m_dir.writeFile("報告書.txt", testsupport::makeBytes(8'000'000, 5));
    m_dialog->m_client = std::make_shared<CServiceClient>(2s);
    fill(client());

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDOK);
    EXPECT_GT(std::chrono::steady_clock::now() - start, 6s);
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(m_standin.requests("transfer").size(), 1u);

    m_dir.writeFile("報告書.txt", testsupport::makeBytes(200'000, 6));
    m_standin.setFault("stall", "post");
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDCANCEL);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, 2s);
    EXPECT_LT(took, 6s);
    // Silence runs out the progress timer and the answer's time-out together: either may say so.
    // The body had gone out whole: the answer is lost, not the connection.
    ASSERT_EQ(m_messages.shown().size(), 1u);
    const ShownMessage& shown = m_messages.shown().front();
    EXPECT_EQ(shown.text, LoadAppString(IDS_WARN_ANSWER_LOST));
    EXPECT_TRUE(shown.detail == LoadAppString(IDS_WHY_NO_ANSWER) ||
                shown.detail == LoadAppString(IDS_WHY_ANSWER_TOO_SLOW))
        << shown.detail;
    m_standin.setFault("", "post");
}

TEST_F(UploadProgress, UnreachableServiceIsReportedAsNoConnectionSayingWhy) {
    m_standin.stop();
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDCANCEL);
    const std::string address = m_standin.url().substr(std::string("https://").size());
    const std::vector<ShownMessage> expected{{MB_ICONERROR, LoadAppString(IDS_ERR_CANNOT_CONNECT),
                                              address + " への接続が拒否されました。"}};
    EXPECT_EQ(m_messages.shown(), expected);
}

// Certificates the transport must refuse, and a bundle that is not there: the message stays 303
// and the reason under it names the certificate problem.
TEST_F(UploadProgress, RefusedCertificatesAreNamedUnderTheMessage) {
    const struct {
        const char* name;
        standin::CertificateFields certificate;
        bool trustOther = false;
        bool missingBundle = false;
        std::string detail;
    } cases[] = {
        {"untrusted", {}, true, false, "サーバーの証明書が信頼されていません。"},
        {"another name",
         {"DNS:elsewhere.example"},
         false,
         false,
         "サーバーの証明書が接続先 127.0.0.1 のものではありません。"},
        {"expired",
         {"IP:127.0.0.1", -2 * 24 * 3600, -24 * 3600},
         false,
         false,
         "サーバーの証明書の有効期限が切れています (または有効期間前です)。"},
        {"missing bundle", {}, false, true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folder = m_dir / ("server" + std::to_string(++n));
        std::filesystem::create_directories(folder);
        testsupport::TlsServer::Options options;
        options.certificate = c.certificate;
        testsupport::TlsServer server(folder, options);
        std::string bundle = server.caFile().string();
        if (c.trustOther) {
            bundle = (folder / "other.pem").string();
            ASSERT_EQ(testsupport::writeTestCertificate(bundle, folder / "other.key"), "");
        }
        if (c.missingBundle) {
            bundle = (folder / "no-such-bundle.pem").string();
        }
        testsupport::ScopedEnv env;
        env.set("VELKARI_SERVICE_URL", server.url(""));
        env.set("VELKARI_CA_FILE", bundle);
        const std::string detail = c.missingBundle ? "信頼する証明書のファイル " + bundle +
                                                         " が見つからないか、読み込めません。"
                                                   : c.detail;
        m_messages.clear();
        m_dialog = std::make_unique<CFileuploadProgressDiag>(m_settings);
        m_dialog->m_hold = 0ms;
        CServiceClient& cl = client();
        cl.m_strMailAddr = kMail;
        cl.m_strAccessToken = "token";
        cl.AddFile(m_file.string());
        EXPECT_EQ(Run(CServiceClient::RK_MYFOLDER), IDCANCEL);
        const std::vector<ShownMessage> expected{
            {MB_ICONERROR, LoadAppString(IDS_ERR_CANNOT_CONNECT), detail}};
        EXPECT_EQ(m_messages.shown(), expected);
        EXPECT_TRUE(server.requests().empty());
    }
    m_standin.exportEnv();
}

TEST_F(UploadProgress, RejectedTokenLeadsToTheAccountDialogThenCancel) {
    client().m_strAccessToken = "not-a-token";
    bool accountDialogShown = false;
    m_messages.onShown = [&](const ShownMessage& shown) {
        if (shown == Message(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG)) {
            uitest::AnswerNextModal<CUserAuthDiag>([&](CUserAuthDiag* account) {
                accountDialogShown = true;
                uitest::Click(account, res::IDC_CANCEL);
            });
        }
    };
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDCANCEL);
    EXPECT_EQ(m_messages.shown(), std::vector{Message(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG)});
    EXPECT_TRUE(accountDialogShown);
    EXPECT_TRUE(m_standin.requests("transfer").empty());
    EXPECT_FALSE(std::filesystem::exists(m_settings.file()));
}

// After message 302 and the account window that follows it, the window under the progress
// window is the active one again and its focused edit gets the keys, without a click. The box
// and the account window are the real ones.
TEST_F(UploadProgress, WindowUnderIsActiveAgainAfterTheMessageAndTheAccountWindow) {
    ui::CDialogBase transfer(res::IDD_TRANSFER);
    transfer.open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return transfer.isActiveWindow(); }, 10000));
    auto* subject = transfer.Item<QLineEdit>(res::IDC_SUBJECT);
    subject->setFocus(Qt::TabFocusReason);

    CFileuploadProgressDiag progress(m_settings, &transfer);
    progress.m_client = m_dialog->m_client;
    progress.m_hold = 0ms;
    client().m_strAccessToken = "not-a-token";
    client().m_nKind = CServiceClient::RK_TRANSFER;
    bool accountShown = false;
    const auto recorder = ui::SetMessageBoxHook({});
    uitest::AnswerNextModal<QMessageBox>([&](QMessageBox* box) {
        EXPECT_EQ(box->text().toStdString(), LoadAppString(IDS_ERR_ACCOUNT_WRONG));
        uitest::AnswerNextModal<CUserAuthDiag>([&](CUserAuthDiag* account) {
            accountShown = true;
            uitest::Click(account, res::IDC_CANCEL);
        });
        box->button(QMessageBox::Ok)->click();
    });
    progress.open();
    EXPECT_TRUE(uitest::WaitUntil([&] { return !progress.isVisible(); }));
    ui::SetMessageBoxHook(recorder);
    EXPECT_EQ(progress.result(), IDCANCEL);
    EXPECT_TRUE(accountShown);

    EXPECT_TRUE(uitest::WaitUntil([&] { return transfer.isActiveWindow(); }, 10000));
    ASSERT_EQ(QApplication::focusWidget(), subject);
    QTest::keyClicks(QApplication::focusWidget(), "abc");
    EXPECT_EQ(subject->text(), "abc");
    transfer.done(IDCANCEL);
}

TEST_F(UploadProgress, FailedRemovalWarnsAndStillEndsWithOk) {
    // A program that is running cannot be written to (ETXTBSY), not even by root: the file is
    // "in use by another application", as the warning says.
    const std::filesystem::path busy = m_dir / "使用中のプログラム";
    std::filesystem::copy_file("/bin/sleep", busy);
    std::filesystem::permissions(busy, std::filesystem::perms::owner_all);
    testsupport::ChildProcess running(busy.string(), {"600"});

    client().AddFile(busy.string());
    client().m_bDeleteAfterUpload = true;
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDOK);
    // The warning names the file and why it stayed.
    const ShownMessage warning{
        MB_ICONEXCLAMATION,
        uilogic::FileIssueText({busy.string(), CServiceClient::FileProblem::InUse})};
    EXPECT_EQ(m_messages.shown(), std::vector<ShownMessage>{warning});
    EXPECT_FALSE(std::filesystem::exists(m_file));  // the other file was removed all the same
    EXPECT_TRUE(std::filesystem::exists(busy));
}

TEST_F(UploadProgress, OneDialogRunsTransferMyFolderAndLogInTurn) {
    EXPECT_EQ(Run(CServiceClient::RK_TRANSFER), IDOK);
    EXPECT_EQ(Run(CServiceClient::RK_MYFOLDER), IDOK);

    // The log run: "通信中..." first, "終了処理中..." while it posts.
    m_captions.clear();
    m_standin.setFault("stall", "log");
    client().m_nKind = CServiceClient::RK_UPLOAD_LOG;
    m_dialog->open();
    EXPECT_EQ(m_captions.front(), "通信中...");
    EXPECT_TRUE(m_dialog->IsTimerRunning(CFileuploadProgressDiag::TIMER_UPLOAD_LOG));
    ASSERT_TRUE(uitest::WaitUntil([&] { return m_dialog->windowTitle() == "終了処理中..."; }));
    uitest::SaveScreenshot(m_dialog.get(), "upload_progress_dialog_log");
    m_standin.setFault("", "log");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_EQ(m_captions, (std::vector<std::string>{"通信中...", "終了処理中..."}));
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(m_standin.requests("log").size(), 1u);
    EXPECT_FALSE(client().m_strLogAnswer.empty());
}

// The hold at 100 is this window's: once every value byte is out the bar stands at 100 while
// the worker waits, before the service has the whole body, and the run then ends as answered.
TEST_F(UploadProgress, HoldsTheBarAtOneHundredBeforeTheBodyEnds) {
    m_dialog->m_hold = 2s;
    client().m_nKind = CServiceClient::RK_TRANSFER;
    auto* bar = m_dialog->Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS);
    m_dialog->open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return bar->value() == 100; }));
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_EQ(run().status, CServiceClient::CS_BUSY);
    EXPECT_TRUE(m_standin.requests("transfer").empty());  // the closing delimiter is held back

    ASSERT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_EQ(m_standin.requests("transfer").size(), 1u);
}

// Cancel pressed while the files are being sent: the dialog ends at once; the worker, on its own
// reference to the client, gives up without waiting for the service, and nothing is removed.
TEST_F(UploadProgress, CancelDuringUploadEndsAtOnceAndTheWorkerFinishesLater) {
    // The stand-in reads none of the body: a body larger than the connection's buffers cannot
    // all be handed over, so the Cancel comes before the upload is delivered.
    m_standin.setFault("hold", "post");
    client().m_arrFiles = {
        m_dir.writeFile("大きい.bin", testsupport::makeBytes(32 << 20)).string()};
    client().m_bDeleteAfterUpload = true;
    client().m_nKind = CServiceClient::RK_TRANSFER;
    const std::weak_ptr<CServiceClient> worker = m_dialog->m_client;
    m_dialog->open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return run().posting.load(); }));

    uitest::Click(m_dialog.get(), res::IDC_CANCEL);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), IDCANCEL);
    m_dialog.reset();  // the caller abandons the run
    ASSERT_TRUE(uitest::WaitUntil([&] { return worker.expired(); }));
    m_standin.setFault("", "post");
    EXPECT_TRUE(std::filesystem::exists(m_dir / "大きい.bin"));
    EXPECT_TRUE(m_standin.requests("transfer").empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

// Once every byte is with the service the upload cannot be taken back: Cancel is greyed, Esc and
// the button do nothing, the text says the answer is awaited, and the answer decides (here the
// files are accepted and removed as asked).
TEST_F(UploadProgress, CancelAfterDeliveryIsRefusedAndTheAnswerDecides) {
    m_standin.setFault("stall", "post");  // holds the answer once the body is read whole
    client().m_bDeleteAfterUpload = true;
    client().m_nKind = CServiceClient::RK_TRANSFER;
    m_dialog->open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return run().Delivered(); }));

    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(m_dialog->GetDlgItem(res::IDC_CANCEL)->isEnabled());
    EXPECT_EQ(m_dialog->GetDlgItemText(res::IDC_PROGRESS_TEXT),
              LoadAppString(IDS_UPLOAD_DELIVERED));
    m_dialog->close();  // the close box
    EXPECT_TRUE(m_dialog->isVisible());
    EXPECT_FALSE(run().CancelRequested());
    uitest::SaveScreenshot(m_dialog.get(), "upload_progress_delivered");

    m_standin.setFault("", "post");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_EQ(run().status, CServiceClient::CS_UPLOAD_OK);
    EXPECT_EQ(m_standin.requests("transfer").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(m_file));
    EXPECT_TRUE(m_messages.shown().empty());
}

// Cancel pressed while the account is being checked: the check is abandoned (or, if it was
// already answered, its success is not acted on) and nothing is uploaded.
TEST_F(UploadProgress, CancelDuringAuthenticationNeverUploads) {
    m_standin.setFault("stall", "auth");
    client().m_nKind = CServiceClient::RK_TRANSFER;
    const std::weak_ptr<CServiceClient> worker = m_dialog->m_client;
    const int authsBefore = m_standin.authCount();
    m_dialog->open();
    EXPECT_FALSE(run().posting);
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), IDCANCEL);
    m_dialog.reset();

    m_standin.setFault("", "auth");
    ASSERT_TRUE(uitest::WaitUntil([&] { return worker.expired(); }));
    EXPECT_LE(m_standin.authCount(), authsBefore + 1);
    EXPECT_TRUE(m_standin.requests().empty());
    EXPECT_TRUE(m_messages.shown().empty());
}

}  // namespace
