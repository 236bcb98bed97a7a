#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// A private folder under the system temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Writes `bytes` to `name` inside the folder and returns the full path.
    std::filesystem::path writeFile(const std::string& name, const std::string& bytes) const;

private:
    std::filesystem::path m_path;
};

// Reads a whole file as bytes; "" when it cannot be read.
std::string readFile(const std::filesystem::path& path);

// A deterministic pseudo-random byte string of `size` bytes.
std::string makeBytes(size_t size, unsigned seed = 1);

}  // namespace testsupport
