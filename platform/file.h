#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// Files as the HTTP layer reads them. Failures set errno, which is the system error reported.
namespace plat {

using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

// The system error of a lock that another process holds.
inline constexpr uint32_t kErrorFileLocked = EWOULDBLOCK;

// Opens an existing regular file for sequential reading. A directory, FIFO, device or socket
// counts as "cannot open" (never blocks). Returns kInvalidFile on failure.
FileHandle OpenFileForRead(const char* szPath);
void CloseFile(FileHandle hFile);
// The current size of the file.
std::optional<uint64_t> FileSize(FileHandle hFile);
// Reads until `nLength` bytes or the end of the file; nullopt on a read error.
std::optional<size_t> ReadFile(FileHandle hFile, void* pBuffer, size_t nLength);
bool RewindFile(FileHandle hFile);
uint32_t LastSystemError();

// The file's own name: what follows the last folder separator of `path` (all of it when there
// is none).
std::string_view FileBaseName(std::string_view path);

}  // namespace plat
