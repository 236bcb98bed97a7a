#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace testwin {

// Delivers `paths` (UTF-8) to `window` as Explorer does: a WM_DROPFILES carrying a DROPFILES
// block of wide names, which the receiver releases with DragFinish. Sent, so the window has
// handled the drop when this returns.
void DropFiles(HWND window, const std::vector<std::string>& paths);

}  // namespace testwin
