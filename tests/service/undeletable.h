#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/wait_until.h"

// Files that the removal cannot take away, for root as for anyone else.
namespace servicetest {

// A file that no process may open for writing: a copy of a small program that is kept running
// (ETXTBSY), as a file held open by another program would be on other systems.
class BusyFile {
public:
    explicit BusyFile(const std::filesystem::path& path) : m_path(path) {
        std::filesystem::copy_file("/bin/sleep", path);
        // posix_spawn returns once the program runs, so the file is busy from here on.
        m_process = std::make_unique<testsupport::ChildProcess>(path.string(),
                                                                std::vector<std::string>{"300"});
    }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::unique_ptr<testsupport::ChildProcess> m_process;
};

// Another process holding an advisory lock on a file, as another sender (shared) or another
// removal (exclusive) would: a shell that opens the file, locks it with flock(1) and becomes
// `sleep`, so that the lock lives exactly as long as this object's child process.
class LockHolder {
public:
    LockHolder(const std::filesystem::path& path, bool exclusive) {
        m_process = std::make_unique<testsupport::ChildProcess>(
            "/bin/sh",
            std::vector<std::string>{"-c",
                                     std::string("exec 3<\"$0\"; flock ") +
                                         (exclusive ? "-x" : "-s") + " 3 && exec sleep 300",
                                     path.string()});
        // Held once a lock that conflicts with it cannot be taken here.
        m_held = testsupport::WaitUntil([&] {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool conflict =
                fd >= 0 && ::flock(fd, (exclusive ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0;
            if (fd >= 0) {
                ::close(fd);
            }
            return conflict;
        });
    }
    bool held() const { return m_held; }

private:
    std::unique_ptr<testsupport::ChildProcess> m_process;
    bool m_held = false;
};

// A folder in which nothing can be deleted while its files stay writable: read-only for an
// ordinary user; for root (who ignores the mode) marked immutable where the file system allows.
// locked() is false when neither worked. Undone on destruction.
class LockedFolder {
public:
    explicit LockedFolder(const std::filesystem::path& path) : m_path(path) {
        if (::geteuid() != 0) {
            std::filesystem::permissions(
                path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
            m_locked = true;
        } else {
            m_locked = setImmutable(true);
        }
    }
    ~LockedFolder() {
        if (!m_locked) {
            return;
        }
        if (::geteuid() != 0) {
            std::filesystem::permissions(m_path, std::filesystem::perms::owner_all);
        } else {
            setImmutable(false);
        }
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return m_locked; }

private:
    bool setImmutable(bool on) const {
        const int fd = ::open(m_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    std::filesystem::path m_path;
    bool m_locked = false;
};

}  // namespace servicetest
