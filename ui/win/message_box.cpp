/*
 * Shows the program's message boxes, or lets a test hook answer them instead. The hook lives in
 * one function-local static shared by every call.
 */
#include "ui/win/message_box.h"

#include <utility>

#include "res/strings.h"
#include "ui/win/wide_text.h"

namespace winui {

namespace {

MessageBoxHook& Hook() {
    static MessageBoxHook hook;
    return hook;
}

}  // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

int ShowAppMessage(HWND owner, int type, unsigned id) {
    return ShowAppMessageText(owner, type, LoadAppString(static_cast<uint16_t>(id)));
}

int ShowAppMessageText(HWND owner, int type, const std::string& text, const std::string& detail) {
    if (Hook()) {
        return Hook()(type, text, detail);
    }
    const std::string body = detail.empty() ? text : text + "\n\n" + detail;
    const int answer = MessageBoxW(owner, Widen(body).c_str(),
                                   Widen(LoadAppString(IDS_MESSAGE_BOX_CAPTION)).c_str(),
                                   static_cast<UINT>(type) | MB_TOPMOST | MB_TASKMODAL);
    // Any answer other than IDCANCEL becomes IDOK, so callers check only two values; a hook's
    // answer is returned unchanged.
    return answer == IDCANCEL ? IDCANCEL : IDOK;
}

}  // namespace winui
