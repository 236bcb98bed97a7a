#include "platform/xwayland_choice.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Puts the session's variables back as they were when the test ends.
class SessionEnvironmentKept {
public:
    SessionEnvironmentKept() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (const char* value = std::getenv(kNames[i])) {
                m_old[i] = value;
            }
        }
    }
    ~SessionEnvironmentKept() {
        for (size_t i = 0; i < kNames.size(); ++i) {
            if (m_old[i]) {
                ::setenv(kNames[i], m_old[i]->c_str(), 1);
            } else {
                ::unsetenv(kNames[i]);
            }
        }
    }
    SessionEnvironmentKept(const SessionEnvironmentKept&) = delete;
    SessionEnvironmentKept& operator=(const SessionEnvironmentKept&) = delete;

private:
    static constexpr std::array kNames{"XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY",
                                       "QT_QPA_PLATFORM"};
    std::array<std::optional<std::string>, kNames.size()> m_old;
};

}  // namespace

// XWayland is chosen only on a Wayland session with an X server to reach, and never over the
// user's own choice of plugin.
TEST(XWaylandChoice, Table) {
    struct Case {
        const char* name;
        plat::SessionFacts facts;
        bool xwayland;
    };
    const Case cases[] = {
        {"wayland session with X", {"wayland", true, true, false}, true},
        {"wayland session type alone with X", {"wayland", false, true, false}, true},
        {"wayland display beside X, no session type", {"", true, true, false}, true},
        {"wayland session without X", {"wayland", true, false, false}, false},
        {"wayland display alone", {"", true, false, false}, false},
        {"plugin chosen on a wayland session", {"wayland", true, true, true}, false},
        {"x11 session", {"x11", false, true, false}, false},
        {"tty", {"tty", false, false, false}, false},
        {"nothing known", {"", false, false, false}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::ShouldRunThroughXWayland(c.facts), c.xwayland) << c.name;
    }
}

// The process's own facts: the environment, and a "-platform" argument as Qt reads it.
TEST(XWaylandChoice, FactsOfThisProcess) {
    const SessionEnvironmentKept kept;
    setenv("XDG_SESSION_TYPE", "wayland", 1);
    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    setenv("DISPLAY", ":0", 1);
    unsetenv("QT_QPA_PLATFORM");
    const auto facts = plat::CurrentSessionFacts({"a.pdf"});
    EXPECT_EQ(facts.sessionType, "wayland");
    EXPECT_TRUE(facts.waylandDisplay);
    EXPECT_TRUE(facts.x11Display);
    EXPECT_FALSE(facts.platformChosen);
    EXPECT_TRUE(plat::CurrentSessionFacts({"-platform", "wayland"}).platformChosen);
    EXPECT_TRUE(plat::CurrentSessionFacts({"--platform", "wayland"}).platformChosen);

    plat::PreferXWaylandOnWaylandSession({});
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");

    // Once set, it is the user's choice and is left alone.
    setenv("QT_QPA_PLATFORM", "wayland", 1);
    plat::PreferXWaylandOnWaylandSession({});
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland");

    // Without an X server there is nothing to run through.
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("DISPLAY");
    plat::PreferXWaylandOnWaylandSession({});
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
}
