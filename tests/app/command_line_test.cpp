#include <gtest/gtest.h>
#include <signal.h>

#include "app/startup.h"
#include "platform/settings.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempDir;

namespace {

struct Store {
    TempDir dir;
    plat::SettingsStore settings{dir / "Quillmark/velkariuploader/velkariuploader.ini"};
    Store() { settings.StoreAccount("user@example.jp", "token-1"); }
    std::map<std::string, std::string> env() const {
        return {{"XDG_CONFIG_HOME", dir.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}};
    }
};

}  // namespace

TEST(CommandLine, Classification) {
    using app::StartupAction;
    struct Case {
        std::vector<std::string> args;
        StartupAction action;
    };
    const Case cases[] = {
        {{}, StartupAction::RunMainWindow},
        {{"/Uninstall"}, StartupAction::ClearAccount},
        {{"/uninstall"}, StartupAction::Exit},
        {{"/Uninstall "}, StartupAction::Exit},
        {{" /Uninstall"}, StartupAction::Exit},
        {{"/home/user/report.pdf"}, StartupAction::Exit},
        {{""}, StartupAction::Exit},
        {{"/Uninstall", "x"}, StartupAction::RunMainWindow},
        {{"a", "b", "c"}, StartupAction::RunMainWindow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::ClassifyCommandLine(c.args), c.action)
            << (c.args.empty() ? "(none)" : c.args.front());
    }
}

// The real program: only "/Uninstall", byte for byte, clears the store; any other single
// argument ends at once with status 0 and leaves the store as it was.
TEST(CommandLine, SingleArgumentRunsOfTheProgram) {
    struct Case {
        std::string arg;
        bool clears;
    };
    const Case cases[] = {
        {"/Uninstall", true},
        {"/uninstall", false},
        {"/Uninstall ", false},
        {"/tmp/some file.txt", false},
    };
    for (const auto& c : cases) {
        Store store;
        ChildProcess proc(VELKARI_UPLOADER_PATH, {c.arg}, store.env());
        auto status = proc.waitExit(30s);
        ASSERT_TRUE(status.has_value()) << "still running: '" << c.arg << "'";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(store.settings.MailAddress(), c.clears ? "" : "user@example.jp") << c.arg;
        EXPECT_EQ(store.settings.AccessToken(), c.clears ? "" : "token-1") << c.arg;
    }
}

// "/Uninstall" with a second argument is not recognised: the main window runs (the process
// keeps running until closed) and the store is untouched.
TEST(CommandLine, TwoArgumentsRunTheMainWindow) {
    Store store;
    ChildProcess proc(VELKARI_UPLOADER_PATH, {"/Uninstall", "x"}, store.env());
    EXPECT_FALSE(proc.waitExit(1500ms).has_value());
    proc.signal(SIGTERM);
    proc.waitExit(10s);
    EXPECT_EQ(store.settings.MailAddress(), "user@example.jp");
    EXPECT_EQ(store.settings.AccessToken(), "token-1");
}
