#pragma once

namespace plat {

// Whether this process can expect to reach a window system, so that a message window can be
// shown at all. Displays are named by the environment (X11, Wayland, or a Qt platform chosen
// explicitly): an empty environment means there is none, and a message goes to standard error
// alone. Linux only: the Windows build has no such question.
bool WindowSystemAvailable();

}  // namespace plat
