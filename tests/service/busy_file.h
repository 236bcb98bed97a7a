#pragma once

#include <filesystem>
#include <memory>

#include "tests/support/process.h"

namespace servicetest {

// A file that no process may open for writing, root included: a copy of a small program that is
// kept running (ETXTBSY) - as a file held open by another program would be on other systems.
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

}  // namespace servicetest
