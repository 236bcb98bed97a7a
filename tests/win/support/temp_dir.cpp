// Temporary folders of the Windows tests (tests/support/temp_dir.h); mkdtemp is POSIX.
#include <windows.h>

#include <random>
#include <stdexcept>
#include <system_error>

#include "tests/support/temp_dir.h"

namespace testsupport {

TempDir::TempDir() {
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const auto candidate = std::filesystem::temp_directory_path() /
                               ("velk-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                std::to_string(random()));
        // create_directory says false when the name was taken meanwhile.
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            m_path = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace testsupport
