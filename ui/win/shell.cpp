/*
 * Opens a URL with the shell's open verb, or passes it to a hook when one is set; SetOpenUrlHook
 * swaps the hook in and returns the old one.
 */
#include "ui/win/shell.h"

#include <windows.h>

#include <shellapi.h>

#include <utility>

#include "ui/win/wide_text.h"

namespace winui {

namespace {

OpenUrlHook& Hook() {
    static OpenUrlHook hook;
    return hook;
}

}  // namespace

OpenUrlHook SetOpenUrlHook(OpenUrlHook hook) {
    return std::exchange(Hook(), std::move(hook));
}

void OpenUrl(const std::string& url) {
    if (Hook()) {
        Hook()(url);
        return;
    }
    ShellExecuteW(nullptr, L"open", Widen(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace winui
