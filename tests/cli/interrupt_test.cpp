// Ctrl-C as a user presses it: before the upload is delivered it cancels; after, it cannot take
// the files back; a second one exits without leaving a file half overwritten; at the password
// prompt it gives the terminal its echo back.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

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

using clitest::kMail;
using clitest::kPassword;

class Interrupt : public clitest::UploadCommandTest {
protected:
    void SetUp() override { settings.StoreAccount(kMail, standin.login(kMail, kPassword)); }

    bool StandinLogged(const std::string& line) {
        return testsupport::WaitUntil(
            [&] { return standin.errorLog().find(line) != std::string::npos; }, 60s);
    }
};

// The stand-in reads none of the body, so the upload cannot be delivered: Ctrl-C cancels it,
// nothing is stored and nothing removed although removal was asked.
TEST_F(Interrupt, BeforeDeliveryCancelsAndRemovesNothing) {
    standin.setFault("hold", "post");
    const std::string bytes = testsupport::makeBytes(32 << 20, 5);
    const auto file = dir.writeFile("big.bin", bytes);
    auto proc = Start({"send", "--to", "x@example.jp", "--remove-after", file.string()});
    ASSERT_TRUE(StandinLogged("holding the body of /api/post/"));
    proc.signal(SIGINT);
    EXPECT_EQ(proc.waitExit(60s), 130);
    standin.setFault("", "post");
    EXPECT_EQ(readFile(file), bytes);
    EXPECT_TRUE(standin.requests().empty());
}

// Ctrl-C while the service holds its answer to the sign-in ends the command at once, not after
// the receive time-out, and nothing is sent.
TEST_F(Interrupt, DuringSignInCancelsAtOnce) {
    standin.setFault("stall", "auth");
    const auto file = dir.writeFile("report.txt", "contents");
    auto proc = Start({"send", "--to", "x@example.jp", file.string()});
    ASSERT_TRUE(StandinLogged("stalling /api/userauth/"));
    proc.signal(SIGINT);
    EXPECT_EQ(proc.waitExit(10s), 130);
    standin.setFault("", "auth");
    EXPECT_TRUE(standin.requests().empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

// The transfer was accepted and the service holds the history: Ctrl-C (once or twice) costs only
// the history, and the exit status says so (8), never "cancelled" (130), which a script might
// take for "nothing sent".
TEST_F(Interrupt, DuringTheHistoryRequestExitsAsSentWithoutHistory) {
    for (int presses : {1, 2}) {
        SCOPED_TRACE(presses);
        standin.setFault("stall", "log");
        const auto file = dir.writeFile("report.txt", "contents");
        const auto history = dir / "h.txt";
        auto proc =
            Start({"send", "--to", "x@example.jp", "--history", history.string(), file.string()});
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                const std::string log = standin.errorLog();
                size_t n = 0;
                for (size_t at = log.find("stalling /api/log/"); at != std::string::npos;
                     at = log.find("stalling /api/log/", at + 1)) {
                    ++n;
                }
                return n == static_cast<size_t>(presses);
            },
            60s));
        for (int i = 0; i < presses; ++i) {
            proc.signal(SIGINT);
        }
        EXPECT_EQ(proc.waitExit(60s), 8);
        standin.setFault("", "log");
        EXPECT_FALSE(std::filesystem::exists(history));
        EXPECT_EQ(standin.requests("transfer").size(), static_cast<size_t>(presses));
    }
}

// The stand-in has the whole body and holds its answer: Ctrl-C says the files have reached the
// service, and the answer decides (accepted, removed as asked, exit 0).
TEST_F(Interrupt, AfterDeliveryOnlySaysTheAnswerIsAwaited) {
    standin.setFault("stall", "post");
    const auto file = dir.writeFile("report.txt", "contents");
    auto proc = Start({"send", "--to", "x@example.jp", "--remove-after", file.string()});
    ASSERT_TRUE(StandinLogged("stalling /api/post/"));
    proc.signal(SIGINT);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        return readFile(dir / "err").find(LoadAppString(IDS_UPLOAD_DELIVERED)) != std::string::npos;
    }));
    standin.setFault("", "post");
    EXPECT_EQ(proc.waitExit(60s), 0) << readFile(dir / "err");
    EXPECT_EQ(standin.requests("transfer").size(), 1u);
    EXPECT_EQ(standin.requests("log").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// A second Ctrl-C while the source is being overwritten exits only once that file is gone:
// never a file half overwritten.
TEST_F(Interrupt, SecondInterruptFinishesTheFileInHand) {
    standin.setFault("stall", "post");
    const std::string bytes = testsupport::makeBytes(48 << 20, 7);
    const auto file = dir.writeFile("big.bin", bytes);
    auto proc = Start({"send", "--to", "x@example.jp", "--remove-after", file.string()});
    ASSERT_TRUE(StandinLogged("stalling /api/post/"));
    proc.signal(SIGINT);
    standin.setFault("", "post");
    // The first overwrite pass has begun once the first bytes differ (only they are read, so
    // that looking is quick beside ten flushed passes over the whole file).
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            std::ifstream in(file, std::ios::binary);
            std::string head(4096, '\0');
            in.read(head.data(), static_cast<std::streamsize>(head.size()));
            return in && head.compare(0, head.size(), bytes, 0, head.size()) != 0;
        },
        60s))
        << "the removal was not seen under way";
    proc.signal(SIGINT);
    EXPECT_EQ(proc.waitExit(60s), 130);
    EXPECT_FALSE(std::filesystem::exists(file));
}

// Ctrl-C at the hidden password prompt ends login with the terminal's echo on again.
TEST_F(Interrupt, AtThePasswordPromptRestoresEcho) {
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        ::execl(VELKARI_UPLOAD_PATH, VELKARI_UPLOAD_PATH, "login", kMail, nullptr);
        ::_exit(127);
    }
    // The prompt is written once echo is off.
    std::string seen;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            pollfd p{master, POLLIN, 0};
            char buf[256];
            if (::poll(&p, 1, 0) == 1) {
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    seen.append(buf, static_cast<size_t>(n));
                }
            }
            termios t{};
            return seen.find("パスワード") != std::string::npos && ::tcgetattr(master, &t) == 0 &&
                   (t.c_lflag & ECHO) == 0;
        },
        30s))
        << seen;
    ::kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    termios t{};
    ASSERT_EQ(::tcgetattr(master, &t), 0);
    EXPECT_NE(t.c_lflag & ECHO, 0u);
    ::close(master);
}

}  // namespace
