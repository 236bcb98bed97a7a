// The real program on a virtual X display: with no account stored it asks first (505), and
// Escape on that question (its Cancel) ends the program with status 0, the store untouched.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/settings.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "ui/logic/account_messages.h"
#include "ui/message_box.h"

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::TempDir;

namespace {

constexpr const char* kXvfb = "/usr/bin/Xvfb";
// The caption of every message box of the program.
constexpr const char* kBoxCaption = "Velkariアップローダ";

struct XcbClose {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, XcbClose>;

// A private X server on a free display number, stopped on destruction.
class VirtualDisplay {
public:
    VirtualDisplay() {
        for (int n = 60 + getpid() % 200; n < 400 && !m_server; ++n) {
            if (std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock")) {
                continue;
            }
            m_name = ":" + std::to_string(n);
            m_server = std::make_unique<ChildProcess>(
                kXvfb,
                // -noreset: the probe connection closing must not reset the server under the test.
                std::vector<std::string>{m_name, "-screen", "0", "800x600x24", "-nolisten", "tcp",
                                         "-noreset"});
            if (!testsupport::WaitUntil([&] { return connect() != nullptr; }, 10s)) {
                m_server.reset();
            }
        }
    }
    ~VirtualDisplay() {
        // Ended politely, so that it removes its lock file and socket.
        if (m_server) {
            m_server->signal(SIGTERM);
            m_server->waitExit(10s);
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return m_name; }
    bool running() const { return m_server != nullptr; }

    Connection connect() const {
        Connection c(xcb_connect(m_name.c_str(), nullptr));
        if (xcb_connection_has_error(c.get())) {
            return nullptr;
        }
        return c;
    }

private:
    std::string m_name;
    std::unique_ptr<ChildProcess> m_server;
};

std::string windowTitle(xcb_connection_t* c, xcb_window_t w) {
    auto atom = [c](const char* name) {
        auto* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        free(reply);
        return a;
    };
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    auto* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, netWmName, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    std::string title;
    if (reply) {
        title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                     xcb_get_property_value_length(reply));
        free(reply);
    }
    return title;
}

// The mapped top-level window with this title, if there is one.
std::optional<xcb_window_t> findWindow(xcb_connection_t* c, const std::string& title) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) {
        return std::nullopt;
    }
    std::optional<xcb_window_t> found;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        auto* attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attrs);
        if (viewable && windowTitle(c, children[i]) == title) {
            found = children[i];
        }
    }
    free(tree);
    return found;
}

// Keycode of the Escape key in the server's keyboard map.
xcb_keycode_t escapeKeycode(xcb_connection_t* c) {
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* map = xcb_get_keyboard_mapping_reply(
        c, xcb_get_keyboard_mapping(c, setup->min_keycode, static_cast<uint8_t>(count)), nullptr);
    xcb_keycode_t code = 9;
    if (map) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        for (int k = 0; k < count; ++k) {
            if (syms[k * map->keysyms_per_keycode] == 0xff1b) {
                code = static_cast<xcb_keycode_t>(setup->min_keycode + k);
                break;
            }
        }
        free(map);
    }
    return code;
}

void pressKey(xcb_connection_t* c, xcb_window_t w, xcb_keycode_t key) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME);
    for (const uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
        xcb_key_press_event_t event{};
        event.response_type = type;
        event.detail = key;
        event.time = XCB_CURRENT_TIME;
        event.root = root;
        event.event = w;
        event.child = XCB_NONE;
        event.same_screen = 1;
        xcb_send_event(
            c, 0, w, type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<const char*>(&event));
    }
    xcb_flush(c);
}

// The real program's test on its own virtual display, with a private settings folder.
class RealProgramOnDisplay : public testing::Test {
protected:
    void SetUp() override {
        if (access(kXvfb, X_OK) != 0) {
            GTEST_SKIP() << "needs Xvfb (Debian package xvfb)";
        }
        display.emplace();
        ASSERT_TRUE(display->running()) << "Xvfb did not start";
        x = display->connect();
        ASSERT_TRUE(x);
    }

    std::optional<VirtualDisplay> display;
    Connection x;  // closed before the display stops
    TempDir config;
};

}  // namespace

TEST_F(RealProgramOnDisplay, EscapeOnTheFirstRunQuestionEndsWithStatusZero) {
    const plat::SettingsStore store(config / "Quillmark/velkariuploader/velkariuploader.ini");
    ChildProcess program(VELKARI_UPLOADER_PATH, {},
                         {{"XDG_CONFIG_HOME", config.path().string()},
                          {"DISPLAY", display->name()},
                          {"QT_QPA_PLATFORM", "xcb"}});
    std::optional<xcb_window_t> question;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (question = findWindow(x.get(), kBoxCaption)).has_value(); }, 30s))
        << "the first-run question did not show";
    // The main window is not shown before the account is set up.
    EXPECT_FALSE(findWindow(x.get(), "VelkariUP"));

    pressKey(x.get(), *question, escapeKeycode(x.get()));
    const auto status = program.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(store.MailAddress(), "");
    EXPECT_FALSE(std::filesystem::exists(store.file()));
}

// The sign-in carries the password: an address that is not https:// is refused at start, in a
// message box on a display and on standard error always, before anything else shows.
TEST_F(RealProgramOnDisplay, ServiceAddressOtherThanHttpsIsRefusedAtStart) {
    const std::string url = "http://127.0.0.1:9";
    const std::string message = uilogic::ServiceUrlRefusedText(url);
    ChildProcess program(VELKARI_UPLOADER_PATH, {},
                         {{"XDG_CONFIG_HOME", config.path().string()},
                          {"DISPLAY", display->name()},
                          {"QT_QPA_PLATFORM", "xcb"},
                          {"VELKARI_SERVICE_URL", url}},
                         {"", "", (config / "err").string()});
    std::optional<xcb_window_t> box;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (box = findWindow(x.get(), kBoxCaption)).has_value(); }, 30s))
        << "the refusal did not show";
    EXPECT_FALSE(findWindow(x.get(), "VelkariUP"));
    EXPECT_NE(testsupport::readFile(config / "err").find(message), std::string::npos);

    pressKey(x.get(), *box, escapeKeycode(x.get()));
    const auto status = program.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 2);
    EXPECT_FALSE(std::filesystem::exists(config / "Quillmark"));
}

TEST(RealProgram, ServiceAddressOtherThanHttpsIsRefusedWithoutADisplay) {
    TempDir config;
    const std::string url = "ftp://velkari.example";
    ChildProcess program(VELKARI_UPLOADER_PATH, {},
                         {{"XDG_CONFIG_HOME", config.path().string()},
                          {"DISPLAY", ""},
                          {"WAYLAND_DISPLAY", ""},
                          {"QT_QPA_PLATFORM", ""},
                          {"VELKARI_SERVICE_URL", url}},
                         {"", "", (config / "err").string()});
    const auto status = program.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 2);
    EXPECT_EQ(testsupport::readFile(config / "err"), uilogic::ServiceUrlRefusedText(url) + "\n");
}

// "/Uninstall" that cannot clear the account says so and fails, as `velkari-upload logout`
// does: here the settings file's place is taken by a folder.
TEST(RealProgram, UninstallThatCannotClearTheAccountSaysSoAndFails) {
    TempDir config;
    const auto settingsFile = config / "Quillmark/velkariuploader/velkariuploader.ini";
    std::filesystem::create_directories(settingsFile);
    ChildProcess program(VELKARI_UPLOADER_PATH, {"/Uninstall"},
                         {{"XDG_CONFIG_HOME", config.path().string()},
                          {"DISPLAY", ""},
                          {"WAYLAND_DISPLAY", ""},
                          {"QT_QPA_PLATFORM", ""}},
                         {"", "", (config / "err").string()});
    const auto status = program.waitExit(30s);
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, 9);
    EXPECT_EQ(testsupport::readFile(config / "err"),
              uilogic::AccountNotClearedText(settingsFile.string()) + "\n");
}

namespace {

// The titles of the mapped top-level windows.
std::vector<std::string> shownTitles(xcb_connection_t* c) {
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<std::string> titles;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree) {
        return titles;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* attrs =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        if (attrs && attrs->map_state == XCB_MAP_STATE_VIEWABLE && !attrs->override_redirect) {
            titles.push_back(windowTitle(c, children[i]));
        }
        free(attrs);
    }
    free(tree);
    return titles;
}

}  // namespace

// Files given as arguments (as "Open with" passes them) are taken as a drop once the main
// window shows: the transfer dialog opens over it. One argument naming no file among them
// refuses the lot with a message box, and no transfer dialog opens.
TEST_F(RealProgramOnDisplay, FileArgumentsAreTakenAsADrop) {
    const plat::SettingsStore store(config / "Quillmark/velkariuploader/velkariuploader.ini");
    store.StoreAccount("user@example.jp", "token-1");
    const std::string report = config.writeFile("report.pdf", "%PDF-1.4").string();
    const std::string photo = config.writeFile("photo.jpg", "jpeg").string();
    struct Case {
        std::vector<std::string> args;
        bool transfer;
    };
    const Case cases[] = {
        {{report, photo}, true},
        {{report}, true},
        {{report, (config / "reprot.pdf").string()}, false},
    };
    for (const auto& c : cases) {
        ChildProcess program(VELKARI_UPLOADER_PATH, c.args,
                             {{"XDG_CONFIG_HOME", config.path().string()},
                              {"DISPLAY", display->name()},
                              {"QT_QPA_PLATFORM", "xcb"}});
        // Two windows: the main window, and over it the transfer dialog or the refusal.
        std::vector<std::string> titles;
        ASSERT_TRUE(testsupport::WaitUntil(
            [&] {
                titles = shownTitles(x.get());
                return titles.size() == 2;
            },
            30s))
            << "windows: " << titles.size();
        const auto count = [&](const std::string& title) {
            return std::count(titles.begin(), titles.end(), title);
        };
        EXPECT_EQ(count("VelkariUP"), 1) << c.args.size();
        EXPECT_EQ(count(kBoxCaption), c.transfer ? 0 : 1) << c.args.size();
        EXPECT_FALSE(program.waitExit(0ms).has_value());
        program.signal(SIGTERM);
        ASSERT_TRUE(program.waitExit(30s).has_value());
        ASSERT_TRUE(testsupport::WaitUntil([&] { return shownTitles(x.get()).empty(); }, 10s));
    }
}

// On a display too, a single argument naming no file ends the program at once, without a
// window, and "/Uninstall" still clears the account.
TEST_F(RealProgramOnDisplay, SingleArgumentNamingNoFileStillEndsAtOnce) {
    struct Case {
        std::string arg;
        bool clears;
    };
    const Case cases[] = {
        {"reprot.pdf", false},
        {(config / "missing.jpg").string(), false},
        {"--open", false},
        {"/Uninstall", true},
    };
    for (const auto& c : cases) {
        const plat::SettingsStore store(config / "Quillmark/velkariuploader/velkariuploader.ini");
        store.StoreAccount("user@example.jp", "token-1");
        ChildProcess program(VELKARI_UPLOADER_PATH, {c.arg},
                             {{"XDG_CONFIG_HOME", config.path().string()},
                              {"DISPLAY", display->name()},
                              {"QT_QPA_PLATFORM", "xcb"}});
        const auto status = program.waitExit(10s);
        ASSERT_TRUE(status.has_value()) << "still running: " << c.arg;
        EXPECT_EQ(*status, 0) << c.arg;
        EXPECT_EQ(store.MailAddress(), c.clears ? "" : "user@example.jp") << c.arg;
        EXPECT_TRUE(shownTitles(x.get()).empty()) << c.arg;
    }
}
