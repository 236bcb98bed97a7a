/*
 * Converts between UTF-8 and the wide text that Windows calls take, and maps system error codes to
 * errno values. Widen gives nullopt for invalid UTF-8. Narrow gives an empty string on failure, so
 * an empty result from it can also mean empty input. Each conversion first asks for the output
 * length with no buffer, then converts into a buffer of exactly that size.
 */
#include "platform/win/wide_text.h"

#include <windows.h>

#include <cerrno>

namespace plat::win {

std::optional<std::wstring> Widen(std::string_view utf8) {
    // MultiByteToWideChar fails when given a length of zero, so empty input would otherwise come
    // back as nullopt.
    if (utf8.empty()) {
        return std::wstring();
    }
    const int size = static_cast<int>(utf8.size());
    // MB_ERR_INVALID_CHARS makes a malformed or truncated UTF-8 sequence fail the call instead of
    // being replaced. The explicit length means no terminator is counted, so n is exactly the
    // number of wide characters.
    const int n =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (n <= 0) {
        return std::nullopt;
    }
    std::wstring wide(static_cast<size_t>(n), L'\0');
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), n) !=
        n) {
        return std::nullopt;
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int n =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (n <= 0) {
        return {};
    }
    std::string text(static_cast<size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), n, nullptr, nullptr);
    return text;
}

// Windows codes that are not listed become EINVAL. Sharing and lock violations map to EWOULDBLOCK,
// because the file is busy rather than missing.
int ErrnoOf(unsigned long systemError) {
    switch (systemError) {
        case ERROR_SUCCESS:
            return 0;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_PATHNAME:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_CURRENT_DIRECTORY:
            return EACCES;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            // Another program has the file open without sharing it, or holds a lock on it.
            return EWOULDBLOCK;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_NO_UNICODE_TRANSLATION:
            return EILSEQ;
        case ERROR_INSUFFICIENT_BUFFER:
            return ERANGE;
        case ERROR_HANDLE_EOF:
        case ERROR_READ_FAULT:
        case ERROR_WRITE_FAULT:
        case ERROR_CRC:
            return EIO;
        default:
            return EINVAL;
    }
}

// Call this directly after the failing system call, before any other call can replace the thread's
// last error.
void SetErrnoFromLastError() {
    errno = ErrnoOf(::GetLastError());
}

}  // namespace plat::win
