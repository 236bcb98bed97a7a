// Files over the system's file functions. Handles are C runtime descriptors around the system's
// handles, so that the interface stays the same on every system; errors are reported as errno
// values (see wide_text.h).
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>

#include "platform/file.h"
#include "platform/win/wide_text.h"

namespace plat {

namespace {

HANDLE SystemHandle(FileHandle hFile) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(hFile));
}

HANDLE OpenPath(const char* szPath, DWORD access, DWORD share, DWORD flags) {
    const auto wide = szPath ? win::Widen(szPath) : std::nullopt;
    if (!wide || wide->empty()) {
        errno = ENOENT;
        return INVALID_HANDLE_VALUE;
    }
    const HANDLE h =
        ::CreateFileW(wide->c_str(), access, share, nullptr, OPEN_EXISTING, flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        win::SetErrnoFromLastError();
    }
    return h;
}

FileHandle Adopt(HANDLE h, int mode) {
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(h), mode | _O_BINARY);
    if (fd < 0) {
        ::CloseHandle(h);
        errno = EMFILE;
        return kInvalidFile;
    }
    return fd;
}

std::optional<FileFacts> FactsOfHandle(HANDLE h) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(h, &info)) {
        win::SetErrnoFromLastError();
        return std::nullopt;
    }
    FileFacts facts;
    facts.identity.device = info.dwVolumeSerialNumber;
    facts.identity.inode = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    facts.identity.size = (static_cast<uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    const uint64_t ticks = (static_cast<uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                           info.ftLastWriteTime.dwLowDateTime;
    facts.identity.modifiedNs = static_cast<int64_t>(ticks) * 100;  // 100 ns ticks since 1601
    // The change time is not in the information above; without it only the others are compared.
    FILE_BASIC_INFO basic{};
    if (::GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic)) {
        facts.identity.changedNs = static_cast<int64_t>(basic.ChangeTime.QuadPart) * 100;
    }
    facts.symbolicLink = (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.regular = !facts.symbolicLink &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
                    ::GetFileType(h) == FILE_TYPE_DISK;
    facts.links = info.nNumberOfLinks;
    return facts;
}

}  // namespace

FileHandle OpenFileForRead(const char* szPath) {
    // Others may read but not write or delete while the file is sent.
    const HANDLE h = OpenPath(szPath, GENERIC_READ, FILE_SHARE_READ,
                              FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        return kInvalidFile;
    }
    // Only files on a disk: a console, pipe or device is "cannot open" and is never read.
    const auto facts = FactsOfHandle(h);
    if (!facts || !facts->regular) {
        ::CloseHandle(h);
        errno = EINVAL;
        return kInvalidFile;
    }
    return Adopt(h, _O_RDONLY);
}

void CloseFile(FileHandle hFile) {
    if (hFile != kInvalidFile) {
        ::_close(hFile);
    }
}

std::optional<uint64_t> FileSize(FileHandle hFile) {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(SystemHandle(hFile), &size)) {
        win::SetErrnoFromLastError();
        return std::nullopt;
    }
    return static_cast<uint64_t>(size.QuadPart);
}

std::optional<size_t> ReadFile(FileHandle hFile, void* pBuffer, size_t nLength) {
    auto* out = static_cast<char*>(pBuffer);
    size_t done = 0;
    while (done < nLength) {
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(nLength - done, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(SystemHandle(hFile), out + done, ask, &got, nullptr)) {
            win::SetErrnoFromLastError();
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

bool RewindFile(FileHandle hFile) {
    LARGE_INTEGER zero{};
    if (!::SetFilePointerEx(SystemHandle(hFile), zero, nullptr, FILE_BEGIN)) {
        win::SetErrnoFromLastError();
        return false;
    }
    return true;
}

std::filesystem::path FilePath(std::string_view utf8) {
    // Text that is not UTF-8 names no file: read in the ANSI code page it could name another.
    const auto wide = win::Widen(utf8);
    return wide ? std::filesystem::path(*wide) : std::filesystem::path();
}

std::string_view FileBaseName(std::string_view path) {
    // The texts are UTF-8 here, so a backslash is never the second byte of a character.
    const size_t cut = path.find_last_of("/\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

bool TryLockFile(FileHandle hFile, FileLock lock) {
    OVERLAPPED whole{};
    DWORD flags = LOCKFILE_FAIL_IMMEDIATELY;
    if (lock == FileLock::Exclusive) {
        flags |= LOCKFILE_EXCLUSIVE_LOCK;
    }
    if (!::LockFileEx(SystemHandle(hFile), flags, 0, MAXDWORD, MAXDWORD, &whole)) {
        win::SetErrnoFromLastError();
        return false;
    }
    return true;
}

std::optional<FileFacts> FactsOfPath(const char* szPath, bool followLinks) {
    DWORD flags = FILE_FLAG_BACKUP_SEMANTICS;  // folders open too
    if (!followLinks) {
        flags |= FILE_FLAG_OPEN_REPARSE_POINT;
    }
    const HANDLE h = OpenPath(szPath, FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, flags);
    if (h == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    auto facts = FactsOfHandle(h);
    ::CloseHandle(h);
    return facts;
}

std::optional<FileFacts> FactsOfFile(FileHandle hFile) {
    return FactsOfHandle(SystemHandle(hFile));
}

FileHandle OpenFileForOverwrite(const char* szPath) {
    // Nobody else may read or write meanwhile; the name may be deleted while the file is held.
    const HANDLE h = OpenPath(szPath, GENERIC_WRITE | FILE_READ_ATTRIBUTES, FILE_SHARE_DELETE,
                              FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) {
        if (errno == EWOULDBLOCK) {
            errno = ETXTBSY;  // open in another program, as a running program is on Linux
        }
        return kInvalidFile;
    }
    const auto facts = FactsOfHandle(h);
    if (facts && facts->symbolicLink) {
        ::CloseHandle(h);
        errno = ELOOP;
        return kInvalidFile;
    }
    return Adopt(h, _O_WRONLY);
}

bool WriteFileAt(FileHandle hFile, const void* pData, size_t nLength, uint64_t offset) {
    const auto* data = static_cast<const uint8_t*>(pData);
    while (nLength > 0) {
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(offset);
        at.OffsetHigh = static_cast<DWORD>(offset >> 32);
        const DWORD ask = static_cast<DWORD>(std::min<size_t>(nLength, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(SystemHandle(hFile), data, ask, &written, &at) || written == 0) {
            win::SetErrnoFromLastError();
            return false;
        }
        data += written;
        nLength -= written;
        offset += written;
    }
    return true;
}

bool FlushFileData(FileHandle hFile) {
    if (!::FlushFileBuffers(SystemHandle(hFile))) {
        win::SetErrnoFromLastError();
        return false;
    }
    return true;
}

bool MayDeleteName(const char* szPath, uint32_t /*nameOwner*/) {
    // Folder rights are the system's to check at the deletion itself; a read-only file is
    // refused by it in any case, so it is refused here before anything is written.
    const auto wide = win::Widen(szPath);
    if (!wide) {
        errno = ENOENT;
        return false;
    }
    const DWORD attributes = ::GetFileAttributesW(wide->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        win::SetErrnoFromLastError();
        return false;
    }
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool DeleteFileName(const char* szPath) {
    const auto wide = win::Widen(szPath);
    if (!wide) {
        errno = ENOENT;
        return false;
    }
    if (!::DeleteFileW(wide->c_str())) {
        win::SetErrnoFromLastError();
        return false;
    }
    return true;
}

uint32_t LastSystemError() {
    return static_cast<uint32_t>(errno);
}

}  // namespace plat
