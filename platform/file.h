#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// Files as the HTTP layer reads them. Failures set errno, which is the system error reported.
namespace plat {

using FileHandle = int;
inline constexpr FileHandle kInvalidFile = -1;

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

}  // namespace plat
