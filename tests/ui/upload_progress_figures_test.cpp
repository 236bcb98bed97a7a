// The line under the upload progress bar: bytes sent of the total, speed and time left while
// the body goes out, and that the answer is awaited once it is all out.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "platform/settings.h"
#include "res/resource_ids.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/fileupload_progress_diag.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kMail = "user@example.jp";

class UploadProgressFigures : public ::testing::Test {
protected:
    void SetUp() override {
        m_standin.exportEnv();
        m_dialog = std::make_unique<CFileuploadProgressDiag>(m_settings);
        m_dialog->m_hold = 0ms;
        CServiceClient& c = client();
        c.m_strMailAddr = kMail;
        c.m_strAccessToken = m_standin.login(kMail, "secret");
        c.m_strSubject = "件名";
        c.m_strMessage = "本文";
        c.AddReceiver("受取人", "to@example.jp");
        c.m_nKind = CServiceClient::RK_TRANSFER;
    }

    CServiceClient& client() { return *m_dialog->m_client; }
    service_run::RunState& run() { return *m_dialog->m_run; }
    std::string Figures() const { return m_dialog->GetDlgItemText(res::IDC_PROGRESS_FIGURES); }
    bool FiguresContain(const std::string& part) const {
        return Figures().find(part) != std::string::npos;
    }

    testsupport::Standin m_standin;
    testsupport::TempDir m_dir;
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
    ui::MessageRecorder m_messages;
    std::unique_ptr<CFileuploadProgressDiag> m_dialog;
};

// The service reads none of the body: the line shows the part handed over of the total, and
// once nothing has moved for the whole window, no speed and no time left.
TEST_F(UploadProgressFigures, ShowsBytesOfTheTotalAndAStalledBodyHasNoTimeLeft) {
    m_standin.setFault("hold", "post");
    client().AddFile(m_dir.writeFile("大きい.bin", testsupport::makeBytes(32 << 20)).string());
    m_dialog->open();
    EXPECT_EQ(Figures(), "");  // nothing is sent while the account is checked

    ASSERT_TRUE(uitest::WaitUntil([&] { return FiguresContain(" / 32.0 MB"); })) << Figures();
    ASSERT_TRUE(uitest::WaitUntil([&] { return FiguresContain(" · 0 B/s · 残り --:--"); }))
        << Figures();
    EXPECT_FALSE(run().Delivered());
    uitest::ExpectTextsFit(m_dialog.get());
    uitest::SaveScreenshot(m_dialog.get(), "upload_progress_figures");

    const std::weak_ptr<CServiceClient> worker = m_dialog->m_client;
    uitest::Click(m_dialog.get(), res::IDC_CANCEL);
    m_dialog.reset();
    ASSERT_TRUE(uitest::WaitUntil([&] { return worker.expired(); }));
    m_standin.setFault("", "post");
}

// Every byte is out and the service holds its answer: the line shows the total as sent and
// says the answer is awaited, as the text above the bar does.
TEST_F(UploadProgressFigures, SaysTheAnswerIsAwaitedOnceEveryByteIsOut) {
    m_standin.setFault("stall", "post");
    client().AddFile(m_dir.writeFile("報告書.txt", testsupport::makeBytes(64 * 1024)).string());
    m_dialog->open();
    ASSERT_TRUE(uitest::WaitUntil([&] { return FiguresContain("応答待ち"); })) << Figures();

    const std::string line = Figures();
    const auto slash = line.find(" / ");
    const auto unit = line.find(" KB · 応答待ち");
    ASSERT_NE(slash, std::string::npos) << line;
    ASSERT_NE(unit, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, slash), line.substr(slash + 3, unit - slash - 3)) << line;
    EXPECT_EQ(m_dialog->GetDlgItemText(res::IDC_PROGRESS_TEXT),
              LoadAppString(IDS_UPLOAD_DELIVERED));
    uitest::ExpectTextsFit(m_dialog.get());
    uitest::SaveScreenshot(m_dialog.get(), "upload_progress_awaiting_answer");

    m_standin.setFault("", "post");
    ASSERT_TRUE(uitest::WaitUntil([&] { return !m_dialog->isVisible(); }));
    EXPECT_EQ(m_dialog->result(), IDOK);
    EXPECT_TRUE(m_messages.shown().empty());
}

}  // namespace
