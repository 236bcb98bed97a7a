/*
 * Creates a uniquely named folder under the system temp folder and deletes it, with everything
 * inside, on destruction.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <system_error>

namespace testsupport {

TempDir::TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "velk-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so tmpl then holds the created folder's name.
    if (!mkdtemp(tmpl.data())) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = tmpl;
}

TempDir::~TempDir() {
    // Every filesystem call reports through ec, so the destructor never throws; a failed step only
    // stops the walk or leaves files behind.
    std::error_code ec;
    // Tests may leave read-only folders behind; make them writable before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ec);
    }
    std::filesystem::remove_all(m_path, ec);
}

}  // namespace testsupport
