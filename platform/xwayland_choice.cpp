/*
 * Decides at start-up whether to force Qt's xcb plugin: CurrentSessionFacts gathers the
 * environment and arguments, ShouldRunThroughXWayland judges them, and
 * PreferXWaylandOnWaylandSession writes QT_QPA_PLATFORM only when the answer is yes.
 */
#include "platform/xwayland_choice.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>

namespace plat {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt reads "-platform NAME" and "--platform NAME".
bool NamesPlatform(const std::string& arg) {
    return arg == "-platform" || arg == "--platform";
}

}  // namespace

bool ShouldRunThroughXWayland(const SessionFacts& facts) {
    // A plugin the user chose always wins, and without DISPLAY no X server is reachable.
    if (facts.platformChosen || !facts.x11Display) {
        return false;
    }
    // Either sign is enough: a session typed "x11" still gives true when WAYLAND_DISPLAY is set.
    return facts.sessionType == "wayland" || facts.waylandDisplay;
}

SessionFacts CurrentSessionFacts(const std::vector<std::string>& args) {
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return {type ? type : "", IsSet("WAYLAND_DISPLAY"), IsSet("DISPLAY"),
            IsSet("QT_QPA_PLATFORM") || std::any_of(args.begin(), args.end(), NamesPlatform)};
}

void PreferXWaylandOnWaylandSession(const std::vector<std::string>& args) {
    if (ShouldRunThroughXWayland(CurrentSessionFacts(args))) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

}  // namespace plat
