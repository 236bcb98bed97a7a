#include "platform/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

FileHandle OpenFileForRead(const char* szPath) {
    // O_NONBLOCK so that opening a FIFO never waits for a writer; only regular files are kept.
    const int fd = ::open(szPath, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        return kInvalidFile;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return kInvalidFile;
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return kInvalidFile;
    }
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
    return ::lseek(hFile, 0, SEEK_SET) == 0;
}

std::string_view FileBaseName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

uint32_t LastSystemError() {
    return static_cast<uint32_t>(errno);
}

}  // namespace plat
