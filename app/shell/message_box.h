#pragma once

#include <functional>
#include <memory>
#include <string>

class QMessageBox;

// Message-box types and results, with the values of the platform they come from.
enum : int {
    MB_ICONERROR = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_OKCANCEL_INFORMATION = 0x41,
};
enum : int { IDOK = 1, IDCANCEL = 2 };

// Shows string-table entry `id` in a message box with the caption "Velkariアップローダ", top-most
// and modal for the application, and returns IDOK or IDCANCEL. User-interface thread only.
int AppMessageBox(int type, unsigned id);

namespace shell {

// The caption of every message box.
inline constexpr const char* kMessageBoxCaption = "Velkariアップローダ";

// Tests answer message boxes through this hook instead of showing a window: it receives the
// type and the text and returns the button. Returns the hook it replaced.
using MessageBoxHook = std::function<int(int type, const std::string& text)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The box AppMessageBox shows for `type` and `text`, not yet shown (pictures of it are taken
// from this same box).
std::unique_ptr<QMessageBox> CreateMessageBox(int type, const std::string& text);

}  // namespace shell
