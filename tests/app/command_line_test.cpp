#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>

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

// The plan on a real file system: "/Uninstall" alone always clears; an argument naming a file
// (or a link to one, or a FIFO) brings all arguments to the main window; a folder, a broken
// link or a mistyped name is not a file, so alone it ends the program as any unknown argument.
TEST(CommandLine, Plan) {
    using app::StartupAction;
    const TempDir dir;
    const std::string report = dir.writeFile("report.pdf", "%PDF").string();
    const std::string photo = dir.writeFile("photo.jpg", "jpeg").string();
    const std::string typo = (dir / "reprot.pdf").string();
    const std::string folder = dir.path().string();
    const std::string link = (dir / "link.pdf").string();
    const std::string broken = (dir / "broken.pdf").string();
    const std::string fifo = (dir / "fifo").string();
    std::filesystem::create_symlink(report, link);
    std::filesystem::create_symlink(typo, broken);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        StartupAction action;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {{}, StartupAction::RunMainWindow, {}},
        {{"/Uninstall"}, StartupAction::ClearAccount, {}},
        {{"/uninstall"}, StartupAction::Exit, {}},
        {{"/Uninstall "}, StartupAction::Exit, {}},
        {{" /Uninstall"}, StartupAction::Exit, {}},
        {{"--help"}, StartupAction::Exit, {}},
        {{typo}, StartupAction::Exit, {}},
        {{"reprot.pdf"}, StartupAction::Exit, {}},
        {{folder}, StartupAction::Exit, {}},
        {{broken}, StartupAction::Exit, {}},
        {{""}, StartupAction::Exit, {}},
        {{"/Uninstall", "x"}, StartupAction::RunMainWindow, {}},
        {{"a", "b", "c"}, StartupAction::RunMainWindow, {}},
        {{typo, folder}, StartupAction::RunMainWindow, {}},
        {{report}, StartupAction::RunMainWindow, {report}},
        {{link}, StartupAction::RunMainWindow, {link}},
        {{fifo}, StartupAction::RunMainWindow, {fifo}},
        {{report, photo}, StartupAction::RunMainWindow, {report, photo}},
        // One of several that is not a file travels with the rest, for the checks to name it.
        {{report, typo, photo}, StartupAction::RunMainWindow, {report, typo, photo}},
        {{"/Uninstall", report}, StartupAction::RunMainWindow, {"/Uninstall", report}},
    };
    for (const auto& c : cases) {
        const auto plan = app::PlanStartup(c.args);
        const std::string shown = c.args.empty() ? "(none)" : c.args.front();
        EXPECT_EQ(plan.action, c.action) << shown;
        EXPECT_EQ(plan.files, c.files) << shown;
    }
}

// The real program: only "/Uninstall", byte for byte, clears the store; any other single
// argument that names no file ends at once with status 0 and leaves the store as it was.
TEST(CommandLine, SingleArgumentRunsOfTheProgram) {
    struct Case {
        std::string arg;
        bool clears;
    };
    const Case cases[] = {
        {"/Uninstall", true},          {"/uninstall", false}, {"/Uninstall ", false},
        {"/tmp/some file.txt", false}, {"reprot.pdf", false}, {"--version", false},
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
