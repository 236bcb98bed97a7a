#pragma once

#include <functional>
#include <memory>
#include <string>

#include "res/message_types.h"

class QMessageBox;

// Shows string-table entry `id` in a message box with the caption "Velkariアップローダ", top-most
// and modal for the application, and returns IDOK or IDCANCEL. User-interface thread only.
int AppMessageBox(int type, unsigned id);
// The same with a text of its own (a message that names a file, for instance), and a detail
// shown under it when not empty (why the message came).
int AppMessageBoxText(int type, const std::string& text, const std::string& detail = {});

namespace ui {

// Tests answer message boxes through this hook instead of showing a window: it receives the
// type, the text and the detail and returns the button. Returns the hook it replaced.
using MessageBoxHook =
    std::function<int(int type, const std::string& text, const std::string& detail)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

// The box AppMessageBox shows for `type`, `text` and `detail`, not yet shown (pictures of it are
// taken from this same box).
std::unique_ptr<QMessageBox> CreateMessageBox(int type, const std::string& text,
                                              const std::string& detail = {});

}  // namespace ui
