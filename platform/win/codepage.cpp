// Code pages over the system's own tables (MultiByteToWideChar, WideCharToMultiByte,
// IsDBCSLeadByteEx). The program's system code page is UTF-8, as on Linux.
#include <windows.h>

#include <cerrno>

#include "platform/codepage.h"

namespace plat {

namespace {

// The system's number for a code page the layer knows; 0 for one it does not.
UINT SystemCodePage(uint32_t codePage) {
    if (IsUtf8CodePage(codePage)) {
        return CP_UTF8;
    }
    return codePage == kCodePage932 ? 932 : 0;
}

}  // namespace

bool IsLeadByte(uint32_t codePage, uint8_t byte) {
    return codePage == kCodePage932 && ::IsDBCSLeadByteEx(932, byte) != FALSE;
}

std::optional<std::u16string> MultiByteToWide(uint32_t codePage, std::string_view text) {
    const UINT cp = SystemCodePage(codePage);
    if (cp == 0) {
        errno = EINVAL;
        return std::nullopt;
    }
    if (text.empty()) {
        return std::u16string();
    }
    const int size = static_cast<int>(text.size());
    const int n = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (n <= 0) {
        errno = EILSEQ;
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), n);
    return std::u16string(wide.begin(), wide.end());
}

std::optional<std::string> WideToMultiByte(uint32_t codePage, std::u16string_view text) {
    const UINT cp = SystemCodePage(codePage);
    if (cp == 0) {
        errno = EINVAL;
        return std::nullopt;
    }
    if (text.empty()) {
        return std::string();
    }
    const std::wstring wide(text.begin(), text.end());
    const int size = static_cast<int>(wide.size());
    // A character the code page lacks fails instead of turning into '?' or a look-alike.
    const DWORD flags = cp == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* pUsedDefault = cp == CP_UTF8 ? nullptr : &usedDefault;
    const int n =
        ::WideCharToMultiByte(cp, flags, wide.data(), size, nullptr, 0, nullptr, pUsedDefault);
    if (n <= 0 || usedDefault) {
        errno = EILSEQ;
        return std::nullopt;
    }
    std::string out(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(cp, flags, wide.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace plat
