#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <random>
#include <vector>

#include "service/ServiceClient.h"

namespace {

constexpr size_t kWipeChunk = 1'024'000;
constexpr int kWipePasses = 10;

// Closes the descriptor when the function leaves, whichever way.
class FdGuard {
public:
    explicit FdGuard(int fd) : m_fd(fd) {}
    ~FdGuard() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FdGuard(const FdGuard&) = delete;
    FdGuard& operator=(const FdGuard&) = delete;
    int get() const { return m_fd; }
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

bool WriteAll(int fd, const uint8_t* data, size_t length, off_t offset) {
    while (length > 0) {
        const ssize_t n = ::pwrite(fd, data, length, offset);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        length -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

}  // namespace

bool CServiceClient::WipeAndDeleteFile(const std::string& path) {
    return WipeAndDeleteFile(path, WipeObserver{});
}

bool CServiceClient::WipeAndDeleteFile(const std::string& path, const WipeObserver& observer) {
    // O_NOFOLLOW: a symbolic link is removed as it stands and its target is never written.
    // O_NONBLOCK keeps a FIFO from blocking the open; anything not a regular file is refused below.
    // O_CREAT: a file that vanished meanwhile is created empty and deleted, so it counts as
    // removed.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        struct stat st {};
        if (errno == ELOOP && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
            return ::unlink(path.c_str()) == 0;
        }
        return false;
    }
    FdGuard file(fd);

    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    const auto size = static_cast<uint64_t>(st.st_size);

    if (size > 0) {
        std::vector<uint8_t> buffer(kWipeChunk);
        for (int pass = 0; pass < kWipePasses; ++pass) {
            // One byte value per pass, 0 to 254, from a generator seeded with the time in seconds.
            std::minstd_rand generator(
                static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
            std::fill(buffer.begin(), buffer.end(), static_cast<uint8_t>(generator() % 255));
            uint64_t offset = 0;
            while (offset < size) {
                const size_t chunk =
                    static_cast<size_t>(std::min<uint64_t>(kWipeChunk, size - offset));
                if (!WriteAll(fd, buffer.data(), chunk, static_cast<off_t>(offset))) {
                    return false;
                }
                if (observer) {
                    observer(pass, chunk);
                }
                offset += chunk;
            }
            // Each pass reaches the device before the next one overwrites it in the page cache.
            if (::fdatasync(fd) != 0) {
                return false;
            }
        }
    }
    if (!file.close()) {
        return false;
    }
    return ::unlink(path.c_str()) == 0;
}
