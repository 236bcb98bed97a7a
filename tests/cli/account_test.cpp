// velkari-upload login and logout: what they store, and what they say when they cannot.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "res/strings.h"
#include "tests/cli/upload_command.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "ui/logic/account_messages.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::readFile;

namespace {

using clitest::Contains;
using clitest::kMail;
using clitest::kPassword;
using clitest::Result;

class AccountCommands : public clitest::UploadCommandTest {
protected:
    Result LogIn(const std::string& mail = kMail, const std::string& password = kPassword) {
        return Run({"login", mail, "--password-stdin"}, password + "\n");
    }

    // An accepted login whose settings cannot be written: exit 9 with the file named, and
    // never the confirmation.
    void ExpectNotSaved(const Result& r) {
        EXPECT_EQ(r.status, 9) << r.err;
        EXPECT_TRUE(Contains(r.err, uilogic::AccountNotSavedText(settings.file().string())))
            << r.err;
        EXPECT_TRUE(Contains(r.err, settings.file().string())) << r.err;
        EXPECT_FALSE(Contains(r.out, LoadAppString(IDS_ACCOUNT_DONE))) << r.out;
    }
};

}  // namespace

// A settings file kept elsewhere (a dotfiles folder) and linked: login and logout write through
// the link to the user's own file, and the link stays a link.
TEST_F(AccountCommands, SymbolicLinkToTheUsersOwnFileIsWrittenThrough) {
    std::filesystem::create_directories(folder);
    const auto target =
        dir.writeFile("dotfiles/velkari.ini", "[common]\nmailadrs=other@example.jp\n");
    std::filesystem::create_symlink(target, settings.file());

    const auto in = LogIn();
    EXPECT_EQ(in.status, 0) << in.err;
    EXPECT_EQ(plat::SettingsStore(target).MailAddress(), kMail);
    EXPECT_FALSE(plat::SettingsStore(target).AccessToken().empty());

    const auto out = Run({"logout"});
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(plat::SettingsStore(target).MailAddress(), "");
    EXPECT_TRUE(std::filesystem::is_symlink(settings.file()));
}

// A link that leads nowhere is never written through: login and logout fail naming the file.
TEST_F(AccountCommands, DanglingSymbolicLinkAtTheSettingsPathFailsLoginAndLogout) {
    std::filesystem::create_directories(folder);
    const auto target = dir / "elsewhere.ini";
    std::filesystem::create_symlink(target, settings.file());

    ExpectNotSaved(LogIn());
    EXPECT_EQ(standin.authCount(), 1);  // the account itself was fine

    const auto out = Run({"logout"});
    EXPECT_EQ(out.status, 9) << out.err;
    EXPECT_TRUE(Contains(out.err, uilogic::AccountNotClearedText(settings.file().string())))
        << out.err;

    EXPECT_TRUE(std::filesystem::is_symlink(settings.file()));
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Killing login at any moment leaves the first account or the second one, never the address of
// one with the token of the other, and no temporary file that the next write does not remove.
TEST_F(AccountCommands, KilledLoginLeavesTheOldOrTheNewAccountWhole) {
    constexpr const char* kFirst = "first@example.jp";
    constexpr const char* kSecond = "second@example.jp";
    standin.stop();
    testsupport::Standin::Options options;
    options.accounts = {{kFirst, "one"}, {kSecond, "two"}};
    testsupport::Standin service(options);
    const auto env = std::map<std::string, std::string>{{"VELKARI_SERVICE_URL", service.url()},
                                                        {"VELKARI_CA_FILE", service.caFile()}};
    const std::string oldToken = service.login(kFirst, "one");
    const auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            count += entry.path().filename() != settings.file().filename();
        }
        return count;
    };

    // How long a whole login takes here, so that the kills spread over all of it.
    ASSERT_TRUE(settings.StoreAccount(kFirst, oldToken));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Run({"login", kSecond, "--password-stdin"}, "two\n", env).status, 0);
    const auto whole = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int64_t> delay(0, whole.count() * 5 / 4);
    int sawOld = 0;
    int sawNew = 0;
    for (int run = 0; run < 100; ++run) {
        ASSERT_TRUE(settings.StoreAccount(kFirst, oldToken));
        ASSERT_EQ(temporaries(), 0) << "a write left its temporary file or kept a stale one";
        {
            auto login = Start({"login", kSecond, "--password-stdin"}, "two\n", env);
            std::this_thread::sleep_for(std::chrono::microseconds(delay(random)));
            login.signal(SIGKILL);
            ASSERT_TRUE(login.waitExit(20s).has_value());
        }
        const std::string mail = settings.MailAddress();
        const std::string token = settings.AccessToken();
        if (mail == kFirst) {
            EXPECT_EQ(token, oldToken) << "run " << run;
            ++sawOld;
        } else {
            EXPECT_EQ(mail, kSecond) << "run " << run;
            EXPECT_FALSE(token.empty()) << "run " << run;
            EXPECT_NE(token, oldToken) << "run " << run;
            ++sawNew;
        }
        EXPECT_LE(temporaries(), 1) << "run " << run;
    }
    ASSERT_TRUE(settings.StoreAccount(kFirst, oldToken));
    EXPECT_EQ(temporaries(), 0);
    // Both outcomes came up, so the kills fell before and after the write.
    EXPECT_GT(sawOld, 0);
    EXPECT_GT(sawNew, 0);
}

// Accepted without a token that can be stored: a service failure (6), and nothing is stored.
TEST_F(AccountCommands, LoginAcceptedWithoutAUsableTokenStoresNothing) {
    ASSERT_TRUE(settings.StoreAccount("old@example.jp", "old-token"));
    for (const char* fault : {"notoken", "emptytoken", "badtoken"}) {
        SCOPED_TRACE(fault);
        standin.setFault(fault, "auth");
        const auto r = LogIn();
        EXPECT_EQ(r.status, 6) << r.err;
        EXPECT_TRUE(Contains(r.err, LoadAppString(IDS_ERR_CANNOT_CONNECT))) << r.err;
        EXPECT_FALSE(Contains(r.out, LoadAppString(IDS_ACCOUNT_DONE))) << r.out;
        EXPECT_EQ(settings.MailAddress(), "old@example.jp");
        EXPECT_EQ(settings.AccessToken(), "old-token");
    }
}

// An upload's sign-in accepted with an empty or garbled token is a service failure too: nothing
// is posted, and the stored account stays as it was (not "wrong account or password").
TEST_F(AccountCommands, UploadSignInWithAnUnusableTokenPostsNothing) {
    ASSERT_TRUE(settings.StoreAccount(kMail, standin.login(kMail, kPassword)));
    const std::string token = settings.AccessToken();
    const auto file = dir.writeFile("f.txt", "data").string();
    for (const char* fault : {"emptytoken", "badtoken"}) {
        SCOPED_TRACE(fault);
        standin.setFault(fault, "auth");
        const auto r = Run({"send", "--to", "x@example.jp", file});
        standin.setFault("", "any");
        EXPECT_EQ(r.status, 6) << r.err;
        EXPECT_TRUE(Contains(r.err, LoadAppString(IDS_ERR_CANNOT_CONNECT))) << r.err;
        EXPECT_TRUE(Contains(r.err, LoadAppString(IDS_WHY_ANSWER_UNKNOWN))) << r.err;
        EXPECT_TRUE(standin.requests().empty());
        EXPECT_EQ(settings.MailAddress(), kMail);
        EXPECT_EQ(settings.AccessToken(), token);
    }
}

// The sign-in carries the password: the tool never talks to an address that is not an https://
// origin.
TEST_F(AccountCommands, ServiceAddressOtherThanHttpsIsRefusedBeforeAnythingIsSent) {
    const std::string plain = "http://127.0.0.1:" + std::to_string(standin.port());
    const auto file = dir.writeFile("f.txt", "data").string();
    const std::string origin = "https://127.0.0.1:" + std::to_string(standin.port());
    for (const std::string& url :
         {plain, std::string("ftp://127.0.0.1"), std::string("https://"), origin + "/x/",
          origin + "/?x=1", origin + "/#frag", "https://u:p@" + origin.substr(8)}) {
        for (const auto& args : std::vector<std::vector<std::string>>{
                 {"login", kMail, "--password-stdin"}, {"send", "--to", "x@example.jp", file}}) {
            SCOPED_TRACE(url + " " + args.front());
            const auto r = Run(args, std::string(kPassword) + "\n", {{"VELKARI_SERVICE_URL", url}});
            EXPECT_EQ(r.status, 2) << r.err;
            EXPECT_TRUE(Contains(r.err, uilogic::ServiceUrlRefusedText(url))) << r.err;
        }
    }
    EXPECT_EQ(standin.authCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(settings.file()));
    // Commands that do not reach the service still work.
    EXPECT_EQ(Run({"logout"}, "", {{"VELKARI_SERVICE_URL", plain}}).status, 0);
    EXPECT_EQ(Run({"--help"}, "", {{"VELKARI_SERVICE_URL", plain}}).status, 0);
}
