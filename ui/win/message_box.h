#pragma once

#include <windows.h>

#include <functional>
#include <string>

// The program's message boxes on Windows: MessageBoxW with the caption of string 606, top-most
// and modal for the task, with the types of res/message_types.h.
namespace winui {

// Shows string-table entry `id` and returns IDOK or IDCANCEL.
int ShowAppMessage(HWND owner, int type, unsigned id);
// The same with a text of its own, and a detail under it when not empty (why the message came).
int ShowAppMessageText(HWND owner, int type, const std::string& text,
                       const std::string& detail = {});

// Tests answer message boxes through this hook instead of showing a window: it receives the
// type, the text and the detail and returns the button. Returns the hook it replaced.
using MessageBoxHook =
    std::function<int(int type, const std::string& text, const std::string& detail)>;
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook);

}  // namespace winui
