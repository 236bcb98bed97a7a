#pragma once

#include <string>
#include <vector>

namespace plat {

// What decides the window-system plugin at start-up: the session's environment and whether
// the user named a plugin, in the environment or with a "-platform" argument.
struct SessionFacts {
    std::string sessionType;  // XDG_SESSION_TYPE
    bool waylandDisplay = false;
    bool x11Display = false;
    bool platformChosen = false;
};

// Whether to run through XWayland (Qt's xcb plugin): on a Wayland session, whose compositors
// ignore a window's wish to stay on top, when an X server is there to reach and the user has
// not chosen a plugin.
bool ShouldRunThroughXWayland(const SessionFacts& facts);

// The facts of this process: its environment and its arguments (`args` without the program).
SessionFacts CurrentSessionFacts(const std::vector<std::string>& args);

// Sets QT_QPA_PLATFORM=xcb when ShouldRunThroughXWayland says so. To be called before the
// QApplication is made, which reads it.
void PreferXWaylandOnWaylandSession(const std::vector<std::string>& args);

}  // namespace plat
