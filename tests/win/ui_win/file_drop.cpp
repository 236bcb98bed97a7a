/*
 * Builds the movable global block a WM_DROPFILES carries: a DROPFILES header whose pFiles offset
 * points right past it, followed by the wide names. The block is sent, so the window has handled
 * it on return, and this function never frees it.
 */
#include "tests/win/ui_win/file_drop.h"

#include <shlobj.h>

#include <cstring>

#include "ui/win/wide_text.h"

namespace testwin {

void DropFiles(HWND window, const std::vector<std::string>& paths) {
    // The names follow the header, each ended by a null, the list by one more.
    std::wstring names;
    for (const auto& path : paths) {
        names += winui::Widen(path);
        names.push_back(L'\0');
    }
    names.push_back(L'\0');
    // One name "a" gives 'a', null, null: three wchar_t after the header.
    const size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->pt = {10, 10};
    header->fNC = FALSE;
    header->fWide = TRUE;
    std::memcpy(reinterpret_cast<char*>(header) + sizeof(DROPFILES), names.data(),
                names.size() * sizeof(wchar_t));
    GlobalUnlock(block);
    SendMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(block), 0);
}

}  // namespace testwin
