#include "platform/private_file.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace plat {

namespace {

// Closes its descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd) {
        close();
        m_fd = fd;
    }
    int get() const { return m_fd; }
    bool ok() const { return m_fd >= 0; }
    // Closes now and reports close's outcome (a delayed write error shows here).
    bool close() {
        const int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

enum class Existing { Missing, Regular, Other, Unknown };

Existing Inspect(int dirFd, const char* name) {
    struct stat st {};
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return errno == ENOENT ? Existing::Missing : Existing::Unknown;
    }
    return S_ISREG(st.st_mode) ? Existing::Regular : Existing::Other;
}

// Reads a regular file in `dirFd` (AT_FDCWD for the working folder). O_NONBLOCK keeps a FIFO
// or device from blocking the open; fstat then turns it away before anything is read.
std::optional<std::string> ReadAt(int dirFd, const char* name, size_t maxBytes) {
    Fd fd(::openat(dirFd, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    if (!fd.ok()) {
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return std::nullopt;
    }
    std::string content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (n == 0) {
            return content;
        }
        // The file may have grown since fstat.
        if (content.size() + static_cast<size_t>(n) > maxBytes) {
            return std::nullopt;
        }
        content.append(buffer, static_cast<size_t>(n));
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Makes the missing folders of `dir` with mode 0700 and opens `dir` itself.
int OpenPrivateFolder(const std::filesystem::path& dir) {
    std::filesystem::path partial;
    for (const auto& part : dir) {
        partial /= part;
        struct stat st {};
        if (::mkdir(partial.c_str(), 0700) != 0 &&
            (::stat(partial.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
            return -1;
        }
    }
    return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Only ever takes permissions away: a folder made read-only stays read-only.
void MakeFolderPrivate(int dirFd) {
    struct stat st {};
    if (::fstat(dirFd, &st) == 0 && (st.st_mode & 077) != 0) {
        ::fchmod(dirFd, st.st_mode & 0700);
    }
}

constexpr size_t kRandomBytes = 6;

std::optional<std::string> TemporaryName(const std::string& name) {
    unsigned char random[kRandomBytes];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        return std::nullopt;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out = "." + name + ".";
    for (const unsigned char b : random) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0xF];
    }
    return out;
}

bool IsTemporaryNameOf(const std::string& candidate, const std::string& name) {
    const std::string prefix = "." + name + ".";
    if (candidate.size() != prefix.size() + 2 * kRandomBytes || !candidate.starts_with(prefix)) {
        return false;
    }
    return candidate.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

// Removes the temporary files of updates that were killed before their rename. Called under
// the folder's lock, so no living update owns one of them.
void RemoveStaleTemporaries(int dirFd, const std::string& name) {
    const int listFd = ::openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0) {
        return;
    }
    DIR* folder = ::fdopendir(listFd);
    if (!folder) {
        ::close(listFd);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(folder)) {
        if (IsTemporaryNameOf(entry->d_name, name)) {
            stale.emplace_back(entry->d_name);
        }
    }
    ::closedir(folder);
    for (const auto& temp : stale) {
        // Only regular files: a name like ours that is something else was not made here.
        if (Inspect(dirFd, temp.c_str()) == Existing::Regular) {
            ::unlinkat(dirFd, temp.c_str(), 0);
        }
    }
}

}  // namespace

std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes) {
    // Checked first so that opening cannot touch a device at all.
    if (Inspect(AT_FDCWD, file.c_str()) != Existing::Regular) {
        return std::nullopt;
    }
    return ReadAt(AT_FDCWD, file.c_str(), maxBytes);
}

bool UpdatePrivateFile(const std::filesystem::path& file, size_t maxBytes,
                       const std::function<std::string(const std::optional<std::string>&)>& update,
                       FolderAccess folder) {
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    const auto dirPath = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    Fd dir(OpenPrivateFolder(dirPath));
    if (!dir.ok()) {
        return false;
    }
    // Another process (the windows and the command-line tool share the file) waits here, so
    // neither loses the other's update.
    while (::flock(dir.get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            return false;
        }
    }

    std::optional<std::string> old;
    switch (Inspect(dir.get(), name.c_str())) {
        case Existing::Missing:
            break;
        case Existing::Regular:
            old = ReadAt(dir.get(), name.c_str(), maxBytes);
            if (!old) {
                return false;  // what cannot be read is not replaced
            }
            break;
        case Existing::Other:
        case Existing::Unknown:
            return false;
    }
    const std::string content = update(old);
    if (folder == FolderAccess::MakePrivate) {
        MakeFolderPrivate(dir.get());
    }
    RemoveStaleTemporaries(dir.get(), name);

    std::string tempName;
    Fd temp;
    for (int attempt = 0; attempt < 16 && !temp.ok(); ++attempt) {
        const auto candidate = TemporaryName(name);
        if (!candidate) {
            return false;
        }
        tempName = *candidate;
        temp.reset(::openat(dir.get(), tempName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!temp.ok() && errno != EEXIST) {
            return false;
        }
    }
    if (!temp.ok()) {
        return false;
    }
    const bool written = ::fchmod(temp.get(), 0600) == 0 && WriteAll(temp.get(), content) &&
                         ::fsync(temp.get()) == 0;
    if (!temp.close() || !written ||
        // Checked again just before the rename, which would replace a link or FIFO put there.
        Inspect(dir.get(), name.c_str()) == Existing::Other ||
        ::renameat(dir.get(), tempName.c_str(), dir.get(), name.c_str()) != 0) {
        ::unlinkat(dir.get(), tempName.c_str(), 0);
        return false;
    }
    return ::fsync(dir.get()) == 0;
}

}  // namespace plat
