#include <gtest/gtest.h>
#include <signal.h>

#include "platform/settings.h"
#include "res/strings.h"
#include "tests/cli/upload_command.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::readFile;

namespace {

using clitest::Contains;
using clitest::kMail;
using clitest::kPassword;

class VelkariUpload : public clitest::UploadCommandTest {
protected:
    void LogIn() { settings.StoreAccount(kMail, standin.login(kMail, kPassword)); }
};

}  // namespace

TEST_F(VelkariUpload, LoginStoresTheAccountAndLogoutClearsIt) {
    auto wrong = Run({"login", kMail, "--password-stdin"}, "wrong\n");
    EXPECT_EQ(wrong.status, 4);
    EXPECT_TRUE(Contains(wrong.err, LoadAppString(IDS_ERR_ACCOUNT_REJECTED))) << wrong.err;
    EXPECT_EQ(settings.MailAddress(), "");

    auto ok = Run({"login", kMail, "--password-stdin"}, std::string(kPassword) + "\n");
    EXPECT_EQ(ok.status, 0) << ok.err;
    EXPECT_TRUE(Contains(ok.out, LoadAppString(IDS_ACCOUNT_DONE)));
    EXPECT_EQ(settings.MailAddress(), kMail);
    EXPECT_EQ(settings.AccessToken().size(), 32u);

    EXPECT_EQ(Run({"logout"}).status, 0);
    EXPECT_EQ(settings.MailAddress(), "");
    EXPECT_EQ(settings.AccessToken(), "");
}

TEST_F(VelkariUpload, SendsToRecipientsAndMyFolderThenLogsAndSavesTheHistory) {
    LogIn();
    const std::string bytesA = testsupport::makeBytes(30000, 3);
    const auto a = dir.writeFile("files/a.bin", bytesA);
    const auto b = dir.writeFile("files/説明.txt", "本文です\n");
    auto r = Run({"send", "--to", "山田 <taro@example.jp>", "--to", "u@example.jp", "--subject",
                  "件名", "--message", "こんにちは", "--my-folder", "--history",
                  (dir / "history").string(), a.string(), b.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, LoadAppString(IDS_UPLOAD_DONE)));
    EXPECT_TRUE(Contains(r.out, "ファイル転送完了日時: "));
    EXPECT_TRUE(Contains(r.out, "マイフォルダ格納日時: "));

    const auto transfers = standin.requests("transfer");
    ASSERT_EQ(transfers.size(), 1u);
    const auto& t = transfers[0];
    EXPECT_EQ(t.names(), (std::vector<std::string>{"address[]", "address[]", "axstoken", "ma",
                                                   "message", "receiver[]", "receiver[]", "subject",
                                                   "upfiles[]", "upfiles[]"}));
    EXPECT_EQ(t.field("receiver[]").value_or(""), "山田");
    EXPECT_EQ(t.field("subject").value_or(""), "件名");
    EXPECT_EQ(readFile(t.parts[8].storedFile), bytesA);
    EXPECT_EQ(readFile(t.parts[9].storedFile), "本文です\n");
    ASSERT_EQ(standin.requests("myfolder").size(), 1u);
    ASSERT_EQ(standin.requests("log").size(), 1u);
    // The saved history is the service's text, with ".txt" added to a name without a dot.
    const std::string history = readFile(dir / "history.txt");
    EXPECT_TRUE(Contains(history, "a.bin")) << history;
    EXPECT_TRUE(std::filesystem::exists(a));  // nothing removed unless asked
}

TEST_F(VelkariUpload, FailuresHaveTheirExitCodesAndMessages) {
    const auto file = dir.writeFile("f.bin", "data").string();
    // Without an account nothing is tried.
    auto none = Run({"send", "--to", "x@example.jp", file});
    EXPECT_EQ(none.status, 4);
    EXPECT_TRUE(Contains(none.err, LoadAppString(IDS_ERR_NO_ACCOUNT)));
    LogIn();

    struct Case {
        const char* what;
        std::string fault, endpoint;
        std::vector<std::string> args;
        std::string input;
        int status;
        unsigned message;
    };
    std::vector<std::string> eleven;
    for (int i = 0; i < 11; ++i) {
        eleven.push_back(dir.writeFile("many/" + std::to_string(i), "x").string());
    }
    std::vector<std::string> elevenArgs{"send", "--to", "x@example.jp"};
    elevenArgs.insert(elevenArgs.end(), eleven.begin(), eleven.end());
    const std::vector<Case> cases = {
        {"no recipient", "", "", {"send", file}, "", 3, IDS_ERR_NO_RECIPIENT},
        {"bad address", "", "", {"send", "--to", "nobody", file}, "", 3, IDS_ERR_BAD_MAIL},
        {"empty password",
         "",
         "",
         {"send", "--to", "x@y", "--download-password-stdin", file},
         "\n",
         3,
         IDS_ERR_NO_PASSWORD},
        {"eleven files", "", "", elevenArgs, "", 3, IDS_ERR_TOO_MANY_FILES},
        {"account rejected",
         "autherror",
         "auth",
         {"send", "--to", "x@y", file},
         "",
         4,
         IDS_ERR_ACCOUNT_WRONG},
        {"my folder full",
         "storefail",
         "myfolder",
         {"send", "--my-folder", file},
         "",
         5,
         IDS_ERR_STORE_FAILED},
        // The whole body went out before the error: stored or not is unknown.
        {"server error",
         "500",
         "post",
         {"send", "--to", "x@y", file},
         "",
         10,
         IDS_WARN_ANSWER_LOST},
        // The transfer was accepted: only the history is missing, and nothing is sent again.
        {"log fails",
         "500",
         "log",
         {"send", "--to", "x@y", file},
         "",
         8,
         IDS_WARN_HISTORY_NOT_FETCHED},
    };
    for (const auto& c : cases) {
        standin.setFault(c.fault, c.endpoint.empty() ? "any" : c.endpoint);
        auto r = Run(c.args, c.input);
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.err;
        EXPECT_TRUE(Contains(r.err, LoadAppString(static_cast<uint16_t>(c.message))))
            << c.what << ": " << r.err;
        standin.setFault("", "any");
    }
    // The failed log still printed the dates of what was sent.
    const size_t transfers = standin.requests("transfer").size();
    standin.setFault("drop", "log");
    const auto noLog = Run({"send", "--to", "x@y", "--history", (dir / "h.txt").string(), file});
    standin.setFault("", "any");
    EXPECT_EQ(noLog.status, 8) << noLog.err;
    EXPECT_TRUE(Contains(noLog.out, LoadAppString(IDS_UPLOAD_DONE)));
    EXPECT_TRUE(Contains(noLog.out, "ファイル転送完了日時"));
    EXPECT_FALSE(std::filesystem::exists(dir / "h.txt"));
    EXPECT_EQ(standin.requests("transfer").size(), transfers + 1);
    // An error answer to the history request is no history either.
    standin.setFault("autherror", "log");
    const auto refused = Run({"send", "--to", "x@y", "--history", (dir / "h.txt").string(), file});
    standin.setFault("", "any");
    EXPECT_EQ(refused.status, 8) << refused.err;
    EXPECT_TRUE(Contains(refused.err, LoadAppString(IDS_WARN_HISTORY_NOT_FETCHED)));
    EXPECT_FALSE(std::filesystem::exists(dir / "h.txt"));
    EXPECT_EQ(Run({"send", "--to", "x@y", (dir / "missing").string()}).status, 3);
    EXPECT_EQ(Run({"send", "--bogus"}).status, 2);
    standin.stop();
    auto down = Run({"send", "--to", "x@y", file});
    EXPECT_EQ(down.status, 6);
    EXPECT_TRUE(Contains(down.err, LoadAppString(IDS_ERR_CANNOT_CONNECT)));
}

// The transfer is accepted, then the my folder refuses the files (or the connection is cut
// after the body): the tool says the recipients have them, with the transfer's date line, and
// exits 11, so that a script does not send them again; nothing is removed.
TEST_F(VelkariUpload, APartlySentUploadIsToldAndHasItsOwnStatus) {
    LogIn();
    const auto file = dir.writeFile("files/partly.bin", "data");
    for (const char* fault : {"storefail", "500"}) {
        SCOPED_TRACE(fault);
        const size_t transfers = standin.requests("transfer").size();
        standin.setFault(fault, "myfolder");
        const auto r = Run({"send", "--to", "x@y", "--my-folder", "--remove-after", file.string()});
        standin.setFault("", "any");
        EXPECT_EQ(r.status, 11) << r.err;
        EXPECT_TRUE(Contains(r.err, "ファイルは宛先へ送信しました。")) << r.err;
        EXPECT_TRUE(Contains(r.err, "ファイル転送完了日時")) << r.err;
        EXPECT_EQ(standin.requests("transfer").size(), transfers + 1);
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

// Several outcomes in one send: the exit status is that of the first one (ExitCodeAfter). Here
// a source stays on disk (it has a second name) and then the history file cannot be written:
// both are told, and the status is the removal's.
TEST_F(VelkariUpload, ASourceLeftOnDiskOutranksAHistoryFileNotWritten) {
    LogIn();
    const auto file = dir.writeFile("files/linked.bin", "data");
    std::filesystem::create_hard_link(file, dir / "files/other-name.bin");
    const auto history = dir / "no such folder" / "h.txt";

    auto r = Run(
        {"send", "--to", "x@y", "--remove-after", "--history", history.string(), file.string()});
    EXPECT_EQ(r.status, 7) << r.err;
    EXPECT_TRUE(Contains(r.err, "別の名前(ハードリンク)")) << r.err;
    EXPECT_TRUE(Contains(r.err, LoadAppString(IDS_ERR_HISTORY_WRITE))) << r.err;
    EXPECT_FALSE(std::filesystem::exists(history));
    EXPECT_EQ(readFile(dir / "files/other-name.bin"), "data");
}
