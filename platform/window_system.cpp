/*
 * Reports a window system as reachable when any of three display variables is set and non-empty.
 */
#include "platform/window_system.h"

#include <cstdlib>

namespace plat {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

}  // namespace

bool WindowSystemAvailable() {
    return IsSet("QT_QPA_PLATFORM") || IsSet("WAYLAND_DISPLAY") || IsSet("DISPLAY");
}

}  // namespace plat
