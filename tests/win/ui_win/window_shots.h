#pragma once

#include <windows.h>

#include <string>

namespace testwin {

// Saves what the screen shows of `window` (frame included) as NAME.png in the folder named by
// VELKARI_TEST_SCREENSHOTS; does nothing when it is not set. The window is painted first.
// Returns false when the picture could not be taken or written.
bool SaveWindowPng(HWND window, const std::string& name);

}  // namespace testwin
