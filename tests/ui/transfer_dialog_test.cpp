// The transfer dialog with real widgets against the stand-in service: the whole road from the
// filled dialog to the finish dialog and the saved history, removal after the my-folder upload,
// failures and Cancel that leave the dialog as it was, drops, limits and the small controls.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QUrl>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/service_location.h"
#include "platform/settings.h"
#include "res/resource_ids.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/ui_test_support.h"
#include "ui/fileupload_progress_diag.h"
#include "ui/logic/date_lines.h"
#include "ui/message_edit_dialog.h"
#include "ui/scripted_drop.h"
#include "ui/upload_finish_dialog.h"

namespace {

using namespace std::chrono_literals;
using uitest::ListLines;
using uitest::Message;
using uitest::ShownMessage;

constexpr const char* kMail = "user@example.jp";

bool Checked(const QWidget* dialog, int id) {
    return ui::FindControl<QAbstractButton>(dialog, id)->isChecked();
}

void SetChecked(const QWidget* dialog, int id, bool on) {
    auto* box = ui::FindControl<QAbstractButton>(dialog, id);
    if (box->isChecked() != on) {
        box->click();
    }
}

// Everything the user can see and change in the dialog, to show that a failure changed nothing.
std::vector<std::string> DialogState(const CMessageEditDialog& d) {
    std::vector<std::string> state;
    for (int i = 0; i < 4; ++i) {
        state.push_back(d.GetDlgItemText(res::IDC_RECIPIENT_NAME1 + i));
        state.push_back(d.GetDlgItemText(res::IDC_RECIPIENT_ADDR1 + i));
    }
    for (const int id :
         {res::IDC_SUBJECT, res::IDC_MESSAGE, res::IDC_DOWNLOAD_PW, res::IDC_TOTAL_SIZE}) {
        state.push_back(d.GetDlgItemText(id));
    }
    for (const int id :
         {res::IDC_STORE_IN_MYFOLDER, res::IDC_DELETE_AFTER, res::IDC_DOWNLOAD_PW_CHECK}) {
        state.push_back(Checked(&d, id) ? "on" : "off");
    }
    for (const auto& line : ListLines(&d, res::IDC_FILE_LIST)) {
        state.push_back(line);
    }
    state.push_back(d.isVisible() ? "visible" : "hidden");
    return state;
}

// Types `text` character by character as key presses carrying the character, as a keyboard or
// an input method delivers them (QTest::keyClicks takes ASCII only).
void TypeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Where files are dropped onto the file list.
QWidget* FileListArea(const CMessageEditDialog& dialog) {
    return ui::FindControl<QListWidget>(&dialog, res::IDC_FILE_LIST)->viewport();
}

// The date of a finish-dialog line: some second in [from, to] that formats to exactly `line`.
bool DateLineWithin(const std::string& format, const std::string& line, time_t from, time_t to) {
    for (time_t t = from; t <= to; ++t) {
        if (uilogic::FormatDateLine(format, std::to_string(t)) == line) {
            return true;
        }
    }
    return false;
}

class TransferDialog : public ::testing::Test {
protected:
    void SetUp() override {
        m_standin.exportEnv();
        m_settings.StoreAccount(kMail, m_standin.login(kMail, "secret"));
        m_bytes1 = testsupport::makeBytes(150 * 1024 + 7, 1);
        m_bytes2 = testsupport::makeBytes(30000, 2);
        m_file1 = m_dir.writeFile("見積書.pdf", m_bytes1).string();
        m_file2 = m_dir.writeFile("memo.txt", m_bytes2).string();
        m_dialog = std::make_unique<CMessageEditDialog>(m_settings);
        m_dialog->m_files = {m_file1, m_file2};
        m_dialog->m_progressHold = 0ms;
    }

    void TearDown() override {
        if (m_dialog && m_dialog->isVisible()) {
            m_dialog->done(IDCANCEL);
        }
    }

    // Fills the dialog as a user would: two recipients (rows 1 and 3), a name without an
    // address in row 2, subject, a two-line message and a download password.
    void Fill() {
        CMessageEditDialog& d = *m_dialog;
        d.SetDlgItemText(res::IDC_RECIPIENT_NAME1, "山田");
        d.SetDlgItemText(res::IDC_RECIPIENT_ADDR1, "yamada@example.jp");
        d.SetDlgItemText(res::IDC_RECIPIENT_NAME1 + 1, "宛先なし");
        d.SetDlgItemText(res::IDC_RECIPIENT_ADDR1 + 2, "abe@example.jp");
        d.SetDlgItemText(res::IDC_SUBJECT, "お見積りの件");
        d.SetDlgItemText(res::IDC_MESSAGE, "お世話になっております。\n資料をお送りします。");
        SetChecked(&d, res::IDC_DOWNLOAD_PW_CHECK, true);
        d.SetDlgItemText(res::IDC_DOWNLOAD_PW, "dl-secret");
    }

    // Presses Upload; returns when the handler has returned (after any nested windows).
    void PressUpload() { uitest::Click(m_dialog.get(), res::IDC_OK); }

    // Closes the finish dialog when it comes, after `inspect` has looked at it.
    void AnswerFinish(std::function<void(CFileuploadFinishDiag*)> inspect) {
        uitest::AnswerNextModal<CFileuploadFinishDiag>(
            [this, inspect = std::move(inspect)](CFileuploadFinishDiag* finish) {
                m_finishShown = true;
                if (inspect) {
                    inspect(finish);
                }
                uitest::Click(finish, res::IDC_OK);
            });
    }

    testsupport::Standin m_standin;
    testsupport::TempDir m_dir;
    plat::SettingsStore m_settings{m_dir / "velkariuploader.ini"};
    ui::MessageRecorder m_messages;
    std::string m_bytes1, m_bytes2, m_file1, m_file2;
    std::unique_ptr<CMessageEditDialog> m_dialog;
    bool m_finishShown = false;
};

TEST_F(TransferDialog, InitialStateAndControls) {
    uitest::UrlRecorder urls;
    CMessageEditDialog& d = *m_dialog;
    d.open();
    EXPECT_EQ(d.windowTitle().toStdString(), LoadAppString(IDS_TRANSFER_TITLE));
    EXPECT_EQ(ListLines(&d, res::IDC_FILE_LIST),
              (std::vector<std::string>{"memo.txt (29.3Kbyte)", "見積書.pdf (150.0Kbyte)"}));
    EXPECT_EQ(d.m_totalSize, m_bytes1.size() + m_bytes2.size());
    EXPECT_EQ(d.GetDlgItemText(res::IDC_TOTAL_SIZE), "179.3Kbyteのファイルが選択されています。");
    EXPECT_TRUE(Checked(&d, res::IDC_STORE_IN_MYFOLDER));
    EXPECT_EQ(d.GetDlgItemText(res::IDC_STORE_IN_MYFOLDER), LoadAppString(IDS_STORE_IN_MYFOLDER));
    EXPECT_TRUE(d.GetDlgItem(res::IDC_DELETE_AFTER)->isVisible());
    EXPECT_FALSE(Checked(&d, res::IDC_DELETE_AFTER));
    EXPECT_EQ(d.GetDlgItemText(res::IDC_DELETE_AFTER), LoadAppString(IDS_DELETE_AFTER));
    EXPECT_EQ(d.GetDlgItemText(res::IDC_SIZE_LIMIT), "(最大500Mbyteまで)");
    EXPECT_EQ(d.GetDlgItemText(res::IDC_EXPLANATION),
              "Velkari(" + m_standin.url() + "/)経由でSSL暗号化通信によりファイル転送します。");
    for (const int id : {res::IDC_LABEL_RECIPIENTS, res::IDC_LABEL_SUBJECT, res::IDC_LABEL_MESSAGE,
                         res::IDC_LABEL_PASSWORD, res::IDC_LABEL_FILES}) {
        EXPECT_FALSE(ui::FindControl<QLabel>(&d, id)->pixmap().isNull()) << id;
    }

    // The password edit follows its check box and keeps its text.
    QWidget* pw = d.GetDlgItem(res::IDC_DOWNLOAD_PW);
    EXPECT_FALSE(pw->isEnabled());
    SetChecked(&d, res::IDC_DOWNLOAD_PW_CHECK, true);
    EXPECT_TRUE(pw->isEnabled());
    d.SetDlgItemText(res::IDC_DOWNLOAD_PW, "kept");
    SetChecked(&d, res::IDC_DOWNLOAD_PW_CHECK, false);
    EXPECT_FALSE(pw->isEnabled());
    EXPECT_EQ(d.GetDlgItemText(res::IDC_DOWNLOAD_PW), "kept");

    // Typed text stops at the byte limits (code page 932: a kana counts two).
    auto* name = ui::FindControl<QLineEdit>(&d, res::IDC_RECIPIENT_NAME1);
    name->setFocus();
    QTest::keyClicks(name, QString(30, QChar('n')));
    EXPECT_EQ(name->text().size(), 20);
    name->clear();
    TypeText(name, QString::fromUtf8("やまだたろうやまだたろうやまだ"));
    EXPECT_EQ(name->text().toStdString(), "やまだたろうやまだた");
    auto* subject = ui::FindControl<QLineEdit>(&d, res::IDC_SUBJECT);
    QTest::keyClicks(subject, QString(300, QChar('s')));
    EXPECT_EQ(subject->text().size(), 255);

    // The explanation opens the service's top page over HTTPS.
    QTest::mouseClick(d.GetDlgItem(res::IDC_EXPLANATION), Qt::LeftButton);
    EXPECT_EQ(urls.urls(), std::vector<std::string>{plat::ServiceUrl(plat::kTopPage)});
    EXPECT_EQ(urls.urls()[0].rfind("https://", 0), 0u);
}

// The whole road: transfer, then my folder with the same bytes, then the log; the finish
// dialog shows what was sent, and its history file holds the stand-in's history text.
TEST_F(TransferDialog, UploadSendsTransferThenMyFolderThenLogAndShowsTheFinishDialog) {
    m_dialog->open();
    Fill();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    uitest::SaveScreenshot(m_dialog.get(), "transfer_dialog");

    const auto history = (m_dir / "history").string();
    ui::SetSaveFileHook([&](const ui::FileDialogRequest&) { return std::optional(history); });
    std::vector<std::string> recipients, files;
    std::string dates, subject, message;
    AnswerFinish([&](CFileuploadFinishDiag* finish) {
        recipients = ListLines(finish, res::IDC_FINISH_RECIPIENTS);
        files = ListLines(finish, res::IDC_FINISH_FILES);
        dates = finish->GetDlgItemText(res::IDC_FINISH_DATES);
        subject = finish->GetDlgItemText(res::IDC_SUBJECT);
        message = finish->GetDlgItemText(res::IDC_MESSAGE);
        EXPECT_TRUE(finish->GetDlgItem(res::IDC_MYFOLDER_PAGE)->isEnabled());
        uitest::SaveScreenshot(finish, "finish_dialog_after_upload");
        uitest::Click(finish, res::IDC_SAVE_HISTORY);
    });
    const time_t before = time(nullptr);
    PressUpload();
    const time_t after = time(nullptr);
    ui::SetSaveFileHook({});

    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_TRUE(m_finishShown);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), IDOK);

    // The stand-in: a transfer, then a my-folder upload, then the log, in that order.
    const auto all = m_standin.requests();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].kind, "transfer");
    EXPECT_EQ(all[1].kind, "myfolder");
    EXPECT_EQ(all[2].kind, "log");
    const auto& transfer = all[0];
    EXPECT_EQ(transfer.names(),
              (std::vector<std::string>{"address[]", "address[]", "axstoken", "downloadpw", "ma",
                                        "message", "receiver[]", "receiver[]", "subject",
                                        "upfiles[]", "upfiles[]"}));
    std::vector<std::string> addresses, receivers;
    for (const auto& part : transfer.parts) {
        if (part.name == "address[]") {
            addresses.push_back(part.value);
        } else if (part.name == "receiver[]") {
            receivers.push_back(part.value);
        }
    }
    EXPECT_EQ(addresses, (std::vector<std::string>{"yamada@example.jp", "abe@example.jp"}));
    EXPECT_EQ(receivers, (std::vector<std::string>{"山田", ""}));
    EXPECT_EQ(transfer.field("downloadpw"), "dl-secret");
    EXPECT_EQ(transfer.field("ma"), kMail);
    EXPECT_EQ(transfer.field("subject"), "お見積りの件");
    EXPECT_EQ(transfer.field("message"), "お世話になっております。\n資料をお送りします。");
    const auto& myfolder = all[1];
    EXPECT_EQ(myfolder.names(), (std::vector<std::string>{"axstoken", "ma", "message", "subject",
                                                          "upfiles[]", "upfiles[]"}));
    for (const auto* upload : {&transfer, &myfolder}) {
        std::vector<std::string> stored;
        for (const auto& part : upload->parts) {
            if (part.isFile) {
                stored.push_back(testsupport::readFile(part.storedFile));
            }
        }
        EXPECT_EQ(stored, (std::vector<std::string>{m_bytes1, m_bytes2})) << upload->kind;
    }
    // Nothing removed without the option.
    EXPECT_TRUE(std::filesystem::exists(m_file1));
    EXPECT_TRUE(std::filesystem::exists(m_file2));

    // The finish dialog.
    EXPECT_EQ(recipients, (std::vector<std::string>{"abe@example.jp", "yamada@example.jp",
                                                    "マイフォルダへ保管"}));
    EXPECT_EQ(files, (std::vector<std::string>{"memo.txt (29.3Kbyte)", "見積書.pdf (150.0Kbyte)"}));
    EXPECT_EQ(subject, "お見積りの件");
    EXPECT_EQ(message, "お世話になっております。\n資料をお送りします。");
    const auto lineEnd = dates.find('\n');
    ASSERT_NE(lineEnd, std::string::npos) << dates;
    EXPECT_TRUE(DateLineWithin(LoadAppString(IDS_TRANSFER_DATE), dates.substr(0, lineEnd) + "\r\n",
                               before, after))
        << dates;
    EXPECT_TRUE(DateLineWithin(LoadAppString(IDS_STORE_DATE),
                               dates.substr(lineEnd + 1, dates.size() - lineEnd - 2) + "\r\n",
                               before, after))
        << dates;

    // The saved history is the stand-in's text for these two uploads.
    const std::string saved = testsupport::readFile(history + ".txt");
    EXPECT_EQ(saved.rfind("Velkari upload history\nAccount: user@example.jp\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\nTransfer " + transfer.id + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\nMy folder " + myfolder.id + "\n"), std::string::npos) << saved;
}

// With "remove after upload" the transfer keeps the files for the my-folder upload; they are
// gone only once the my folder has accepted them.
TEST_F(TransferDialog, RemovalHappensOnlyAfterTheMyFolderUploadWasAccepted) {
    m_dialog->open();
    Fill();
    SetChecked(m_dialog.get(), res::IDC_DELETE_AFTER, true);

    // Looks at the files when the my-folder run starts, i.e. after the transfer was accepted.
    std::optional<bool> presentAtMyFolder;
    size_t transfersAtMyFolder = 0;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* progress = uitest::ActiveModal<CFileuploadProgressDiag>();
        if (progress && progress->m_client->m_nKind == CServiceClient::RK_MYFOLDER) {
            poll->stop();
            poll->deleteLater();
            presentAtMyFolder =
                std::filesystem::exists(m_file1) && std::filesystem::exists(m_file2);
            transfersAtMyFolder = m_standin.requests("transfer").size();
        }
    });
    poll->start(5);
    AnswerFinish(nullptr);
    PressUpload();

    EXPECT_TRUE(m_messages.shown().empty());
    ASSERT_TRUE(m_finishShown);
    ASSERT_TRUE(presentAtMyFolder.has_value());
    EXPECT_TRUE(*presentAtMyFolder);
    EXPECT_EQ(transfersAtMyFolder, 1u);
    EXPECT_FALSE(std::filesystem::exists(m_file1));
    EXPECT_FALSE(std::filesystem::exists(m_file2));
    const auto myfolder = m_standin.requests("myfolder");
    ASSERT_EQ(myfolder.size(), 1u);
    std::vector<std::string> stored;
    for (const auto& part : myfolder[0].parts) {
        if (part.isFile) {
            stored.push_back(testsupport::readFile(part.storedFile));
        }
    }
    EXPECT_EQ(stored, (std::vector<std::string>{m_bytes1, m_bytes2}));
}

// A my-folder upload alone: no address needed, no transfer sent, only the my-folder date line.
TEST_F(TransferDialog, MyFolderOnlyUploadNeedsNoAddress) {
    m_dialog->open();
    m_dialog->SetDlgItemText(res::IDC_RECIPIENT_NAME1, "名前だけ");
    std::vector<std::string> recipients;
    std::string dates;
    AnswerFinish([&](CFileuploadFinishDiag* finish) {
        recipients = ListLines(finish, res::IDC_FINISH_RECIPIENTS);
        dates = finish->GetDlgItemText(res::IDC_FINISH_DATES);
    });
    PressUpload();
    ASSERT_TRUE(m_finishShown);
    EXPECT_TRUE(m_messages.shown().empty());
    const auto all = m_standin.requests();
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].kind, "myfolder");
    EXPECT_EQ(all[1].kind, "log");
    EXPECT_EQ(recipients, std::vector<std::string>{"マイフォルダへ保管"});
    EXPECT_EQ(dates.rfind("マイフォルダ格納日時: ", 0), 0u) << dates;
    EXPECT_EQ(dates.find("ファイル転送完了日時"), std::string::npos) << dates;
}

// Validation stops before anything is sent, with one message, in the fixed order.
TEST_F(TransferDialog, InvalidInputShowsOneMessageAndSendsNothing) {
    CMessageEditDialog& d = *m_dialog;
    d.open();
    SetChecked(&d, res::IDC_STORE_IN_MYFOLDER, false);
    SetChecked(&d, res::IDC_DOWNLOAD_PW_CHECK, true);
    // Enter in the message is a line break; Enter in a single-line edit presses Upload.
    auto* message = d.GetDlgItem(res::IDC_MESSAGE);
    message->setFocus();
    QTest::keyClick(message, Qt::Key_Return);
    EXPECT_EQ(d.GetDlgItemText(res::IDC_MESSAGE), "\n");
    EXPECT_TRUE(m_messages.shown().empty());
    auto* subject = d.GetDlgItem(res::IDC_SUBJECT);
    subject->setFocus();
    QTest::keyClick(subject, Qt::Key_Return);  // no address, no my folder
    d.SetDlgItemText(res::IDC_RECIPIENT_ADDR1 + 1, "no-at-sign");
    PressUpload();  // bad address before the empty password
    d.SetDlgItemText(res::IDC_RECIPIENT_ADDR1 + 1, "@");
    const auto state = DialogState(d);
    PressUpload();  // empty download password
    EXPECT_EQ(m_messages.shown(),
              (std::vector<ShownMessage>{Message(MB_ICONERROR, IDS_ERR_NO_RECIPIENT),
                                         Message(MB_ICONERROR, IDS_ERR_BAD_MAIL),
                                         Message(MB_ICONERROR, IDS_ERR_NO_PASSWORD)}));
    EXPECT_EQ(DialogState(d), state);

    // Esc and the close box end the run with IDCANCEL; nothing is sent either way.
    QTest::keyClick(subject, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDCANCEL);
    d.open();
    d.close();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), IDCANCEL);
    EXPECT_EQ(m_messages.shown().size(), 3u);
    EXPECT_TRUE(m_standin.requests().empty());
    EXPECT_EQ(m_standin.authCount(), 1);  // the fixture's own login
}

// The log request fails after both uploads were accepted: message 303, no finish dialog, the
// dialog stays open as it was, and Upload can be pressed again.
// Once the uploads were accepted, a failed history request must not leave the dialog open for a
// second sending: it warns, then the finish window opens without a history to save.
TEST_F(TransferDialog, FailedLogWarnsAndStillFinishesWithoutHistory) {
    for (const char* fault : {"500", "drop"}) {
        SCOPED_TRACE(fault);
        m_standin.setFault(fault, "log");
        m_finishShown = false;
        m_messages.clear();
        m_dialog = std::make_unique<CMessageEditDialog>(m_settings);
        m_dialog->m_files = {m_file1, m_file2};
        m_dialog->m_progressHold = 0ms;
        m_dialog->open();
        Fill();
        bool saveEnabled = true;
        AnswerFinish([&](CFileuploadFinishDiag* finish) {
            saveEnabled = finish->GetDlgItem(res::IDC_SAVE_HISTORY)->isEnabled();
        });
        const size_t transfersBefore = m_standin.requests("transfer").size();
        PressUpload();
        // The warning, and under it why the history is missing.
        ASSERT_EQ(m_messages.shown().size(), 1u);
        EXPECT_EQ(m_messages.shown()[0].type, MB_ICONEXCLAMATION);
        EXPECT_EQ(m_messages.shown()[0].text, LoadAppString(IDS_WARN_HISTORY_NOT_FETCHED));
        EXPECT_FALSE(m_messages.shown()[0].detail.empty());
        EXPECT_TRUE(m_finishShown);
        EXPECT_FALSE(saveEnabled);
        EXPECT_FALSE(m_dialog->isVisible());
        EXPECT_EQ(m_dialog->result(), IDOK);
        EXPECT_EQ(m_standin.requests("transfer").size(), transfersBefore + 1);
    }
}

// The my folder refuses the files: message 310 after the transfer went through; no log, no
// finish dialog, and with removal asked the files stay.
TEST_F(TransferDialog, StoreFailureStopsBeforeTheLog) {
    m_dialog->open();
    Fill();
    SetChecked(m_dialog.get(), res::IDC_DELETE_AFTER, true);
    const auto state = DialogState(*m_dialog);
    m_standin.setFault("storefail", "myfolder");
    AnswerFinish(nullptr);
    PressUpload();
    EXPECT_FALSE(m_finishShown);
    // The transfer went out: after the failure the user is told so, and the dialog closes, so
    // that Upload cannot send it to the recipients a second time.
    ASSERT_EQ(m_messages.shown().size(), 2u);
    EXPECT_EQ(m_messages.shown()[0], Message(MB_ICONERROR, IDS_ERR_STORE_FAILED));
    EXPECT_EQ(m_messages.shown()[1].type, MB_ICONEXCLAMATION);
    EXPECT_NE(m_messages.shown()[1].text.find("ファイル転送完了日時"), std::string::npos);
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), IDCANCEL);
    EXPECT_EQ(m_standin.requests("transfer").size(), 1u);
    EXPECT_TRUE(m_standin.requests("log").empty());
    EXPECT_TRUE(std::filesystem::exists(m_file1));
    EXPECT_TRUE(std::filesystem::exists(m_file2));
}

// Into the my folder alone, a refusal leaves the dialog as it was: nothing was sent, and a drop
// after the failure counts the listed files only (the attempt added nothing).
TEST_F(TransferDialog, StoreFailureIntoTheMyFolderAloneKeepsTheDialog) {
    m_dialog->open();
    Fill();
    m_dialog->SetDlgItemText(res::IDC_RECIPIENT_ADDR1, "");
    m_dialog->SetDlgItemText(res::IDC_RECIPIENT_ADDR1 + 2, "");
    const auto state = DialogState(*m_dialog);
    m_standin.setFault("storefail", "myfolder");
    AnswerFinish(nullptr);
    PressUpload();
    EXPECT_EQ(m_messages.shown(),
              std::vector<ShownMessage>{Message(MB_ICONERROR, IDS_ERR_STORE_FAILED)});
    EXPECT_EQ(DialogState(*m_dialog), state);
    ASSERT_TRUE(
        ui::DropFiles(FileListArea(*m_dialog), {m_dir.writeFile("later.txt", "12345").string()})
            .accepted);
    EXPECT_EQ(m_dialog->m_totalSize, m_bytes1.size() + m_bytes2.size() + 5);
    EXPECT_EQ(m_dialog->m_files.size(), 3u);
}

// Cancel in the progress dialog: the sequence stops, no message, the dialog as it was; the
// cancelled worker finishes later and sends nothing.
TEST_F(TransferDialog, CancelStopsTheUploadAndKeepsTheDialog) {
    m_dialog->open();
    Fill();
    const auto state = DialogState(*m_dialog);
    m_standin.setFault("stall", "auth");
    std::weak_ptr<CServiceClient> worker;
    uitest::AnswerNextModal<CFileuploadProgressDiag>([&](CFileuploadProgressDiag* progress) {
        worker = progress->m_client;
        uitest::Click(progress, res::IDC_CANCEL);
    });
    AnswerFinish(nullptr);
    PressUpload();
    EXPECT_FALSE(m_finishShown);
    EXPECT_TRUE(m_messages.shown().empty());
    EXPECT_EQ(DialogState(*m_dialog), state);

    m_standin.setFault("", "auth");
    ASSERT_TRUE(uitest::WaitUntil([&] { return worker.expired(); }));
    EXPECT_TRUE(m_standin.requests().empty());
}

// Drops onto the file list: within the limits they are listed and counted; beyond them nothing
// is added and the message says why.
TEST_F(TransferDialog, DroppedFilesAreAddedWithinTheLimits) {
    CMessageEditDialog& d = *m_dialog;
    d.open();
    const std::string third = m_dir.writeFile("追加 資料.txt", "0123456789").string();
    ASSERT_TRUE(ui::DropFiles(FileListArea(d), {third}).accepted);
    EXPECT_EQ(d.m_files, (std::vector<std::string>{m_file1, m_file2, third}));
    EXPECT_EQ(ListLines(&d, res::IDC_FILE_LIST),
              (std::vector<std::string>{"memo.txt (29.3Kbyte)", "見積書.pdf (150.0Kbyte)",
                                        "追加 資料.txt (10.0byte)"}));
    EXPECT_EQ(d.m_totalSize, m_bytes1.size() + m_bytes2.size() + 10);

    // Eight more would make 11 files.
    std::vector<std::string> eight;
    for (int i = 0; i < 8; ++i) {
        eight.push_back(m_dir.writeFile("s" + std::to_string(i), "x").string());
    }
    ASSERT_TRUE(ui::DropFiles(FileListArea(d), eight).accepted);
    EXPECT_EQ(m_messages.shown(),
              std::vector<ShownMessage>{Message(MB_ICONERROR, IDS_ERR_TOO_MANY_FILES)});
    EXPECT_EQ(d.m_files.size(), 3u);

    // A sparse file that brings the total to 524,288,000 bytes exactly is accepted; one more
    // byte is refused.
    const auto bigPath = (m_dir / "big.bin").string();
    std::filesystem::resize_file(m_dir.writeFile("big.bin", ""), 524'288'000 - d.m_totalSize);
    const auto one = m_dir.writeFile("one", "1").string();
    ASSERT_TRUE(ui::DropFiles(FileListArea(d), {bigPath, one}).accepted);
    EXPECT_EQ(m_messages.shown().back(), Message(MB_ICONERROR, IDS_ERR_CANNOT_ADD));
    EXPECT_EQ(d.m_files.size(), 3u);
    ASSERT_TRUE(ui::DropFiles(FileListArea(d), {bigPath}).accepted);
    EXPECT_EQ(d.m_totalSize, 524'288'000u);
    EXPECT_EQ(d.GetDlgItemText(res::IDC_TOTAL_SIZE), "500.0Mbyteのファイルが選択されています。");
    EXPECT_EQ(m_messages.shown().size(), 2u);

    // A drag without any local file is not taken.
    EXPECT_FALSE(ui::DropUrls(FileListArea(d), {QUrl("https://example.jp/x")}).accepted);
}

}  // namespace
