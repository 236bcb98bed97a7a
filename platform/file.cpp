/*
 * POSIX version of the file helpers over raw descriptors. A failing call leaves errno set for
 * LastSystemError; some paths save errno across close, or set EISDIR, EINVAL or EPERM themselves.
 * Reads and writes loop until they finish and retry on EINTR, and locks use flock without waiting.
 * FactsOf turns a stat record into the identity and link facts that FactsOfPath and FactsOfFile
 * return.
 */
#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace plat {

FileHandle OpenFileForRead(const char* szPath) {
    // O_NONBLOCK so that opening a FIFO never waits for a writer; only regular files are kept.
    const int fd = ::open(szPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return kInvalidFile;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the fstat error is kept across it.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return kInvalidFile;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        // A directory reports EISDIR; a FIFO, device or socket reports EINVAL.
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return kInvalidFile;
    }
    // Nonblocking mode was needed only for the open; clearing it lets later reads block normally.
    // A failure of these calls does not fail the open.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

void CloseFile(FileHandle hFile) {
    if (hFile != kInvalidFile) {
        ::close(hFile);
    }
}

std::optional<uint64_t> FileSize(FileHandle hFile) {
    struct stat st {};
    if (::fstat(hFile, &st) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

std::optional<size_t> ReadFile(FileHandle hFile, void* pBuffer, size_t nLength) {
    auto* out = static_cast<char*>(pBuffer);
    size_t done = 0;
    while (done < nLength) {
        // A short read does not end the loop; only a return of 0 does, so the result falls below
        // nLength only at the end of the file.
        const ssize_t n = ::read(hFile, out + done, nLength - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

bool RewindFile(FileHandle hFile) {
    // lseek returns the new offset, so success is exactly 0.
    return ::lseek(hFile, 0, SEEK_SET) == 0;
}

std::filesystem::path FilePath(std::string_view utf8) {
    return std::filesystem::path(std::string(utf8));
}

std::string_view FileBaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool TryLockFile(FileHandle hFile, FileLock lock) {
    // LOCK_NB makes a conflicting lock fail with EWOULDBLOCK instead of waiting; only EINTR is
    // retried.
    const int operation = (lock == FileLock::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    for (;;) {
        if (::flock(hFile, operation) == 0) {
            return true;
        }
        if (errno != EINTR) {
            return false;
        }
    }
}

namespace {

FileFacts FactsOf(const struct stat& st) {
    FileFacts facts;
    facts.identity.device = static_cast<uint64_t>(st.st_dev);
    facts.identity.inode = static_cast<uint64_t>(st.st_ino);
    facts.identity.size = static_cast<uint64_t>(st.st_size);
    // Nanoseconds: seconds times 10^9 plus the part below a second. For example, 2 s and 5 ns give
    // 2000000005.
    facts.identity.modifiedNs =
        static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
    facts.identity.changedNs =
        static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec;
    facts.regular = S_ISREG(st.st_mode);
    facts.symbolicLink = S_ISLNK(st.st_mode);
    facts.links = static_cast<uint64_t>(st.st_nlink);
    facts.owner = static_cast<uint32_t>(st.st_uid);
    return facts;
}

}  // namespace

std::optional<FileFacts> FactsOfPath(const char* szPath, bool followLinks) {
    struct stat st {};
    if ((followLinks ? ::stat(szPath, &st) : ::lstat(szPath, &st)) != 0) {
        return std::nullopt;
    }
    return FactsOf(st);
}

std::optional<FileFacts> FactsOfFile(FileHandle hFile) {
    struct stat st {};
    if (::fstat(hFile, &st) != 0) {
        return std::nullopt;
    }
    return FactsOf(st);
}

FileHandle OpenFileForOverwrite(const char* szPath) {
    // O_NONBLOCK keeps a FIFO from holding the open; the caller refuses what is not a regular
    // file.
    return ::open(szPath, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

bool WriteFileAt(FileHandle hFile, const void* pData, size_t nLength, uint64_t offset) {
    const auto* data = static_cast<const uint8_t*>(pData);
    while (nLength > 0) {
        // pwrite may write fewer bytes than asked, so the data pointer, the remaining length and
        // the offset all advance by what it wrote.
        const ssize_t n = ::pwrite(hFile, data, nLength, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        nLength -= static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
    }
    return true;
}

bool FlushFileData(FileHandle hFile) {
    return ::fdatasync(hFile) == 0;
}

bool MayDeleteName(const char* szPath, uint32_t nameOwner) {
    const std::string_view path(szPath);
    const size_t slash = path.rfind('/');
    // The folder is the part before the last '/': "a.txt" gives ".", "/a.txt" gives "/" and
    // "x/y/a.txt" gives "x/y".
    const std::string folder = slash == std::string_view::npos ? std::string(".")
                               : slash == 0                    ? std::string("/")
                                                               : std::string(path.substr(0, slash));
    // Effective ids, as the deletion itself will use them; also refuses an immutable folder.
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        return false;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) {
        return false;
    }
    const uid_t self = ::geteuid();
    // In a folder with the sticky bit, only root, the owner of the name or the owner of the folder
    // may delete it.
    if ((st.st_mode & S_ISVTX) && self != 0 && self != nameOwner && self != st.st_uid) {
        errno = EPERM;
        return false;
    }
    return true;
}

bool DeleteFileName(const char* szPath) {
    return ::unlink(szPath) == 0;
}

uint32_t LastSystemError() {
    return static_cast<uint32_t>(errno);
}

}  // namespace plat
