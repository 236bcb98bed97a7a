/*
 * Adds the version line to the about box at run time, as a static control placed in dialog units
 * and given the dialog's own font.
 */
#include "ui/win/about_box.h"

#include "res/dialog_templates.h"
#include "res/strings.h"
#include "ui/win/wide_text.h"

namespace winui {

AboutBox::AboutBox() : Dialog(res::IDD_ABOUTBOX) {}

bool AboutBox::OnInitDialog() {
    // Under the notice, in the room the template leaves there (dialog units).
    const RECT r = DialogRect(40, 38, 119, 8);
    HWND line = CreateWindowExW(
        0, L"Static", Widen(FormatAppString(IDS_VERSION_LINE, VELKARI_VERSION)).c_str(),
        WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, r.left, r.top, r.right - r.left,
        r.bottom - r.top, hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(kVersionLineId)),
        GetModuleHandleW(nullptr), nullptr);
    // A control made by CreateWindowExW starts with the system font, so the dialog's font is
    // copied onto it here.
    SendMessageW(line, WM_SETFONT, SendMessageW(hwnd(), WM_GETFONT, 0, 0), FALSE);
    return true;
}

}  // namespace winui
