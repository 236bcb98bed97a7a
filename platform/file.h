#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

// Files as the upload reads, locks and removes them. Failures set errno, which is the system
// error reported (LastSystemError); on Windows the system's error is translated to its errno
// value, so that callers compare one set of values everywhere.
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

// Whether text files of this system end their lines with CR LF.
#ifdef _WIN32
inline constexpr bool kTextLinesEndWithCrLf = true;
#else
inline constexpr bool kTextLinesEndWithCrLf = false;
#endif

// A path for the standard library from the program's UTF-8 text (on Windows the narrow forms of
// the standard library would read it in the ANSI code page). On Windows, text that is not UTF-8
// gives an empty path, which names no file.
std::filesystem::path FilePath(std::string_view utf8);

// The file's own name: what follows the last folder separator of `path` (all of it when there
// is none).
std::string_view FileBaseName(std::string_view path);

// Advisory locks that programs sending and removing files agree on: senders share a file,
// removal holds it alone. Never waits: false, with kErrorFileLocked, while another open file
// holds a lock that conflicts. Released when the handle is closed.
enum class FileLock { Shared, Exclusive };
bool TryLockFile(FileHandle hFile, FileLock lock);

// What tells that a file is still the one that was sent: the same device, inode, size and
// modification time.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    // When the inode (or its data) last changed: unlike the modification time, no user can set
    // it back, so an edit that restores size and modification time still shows here.
    int64_t changedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileFacts {
    FileIdentity identity;
    bool regular = false;
    bool symbolicLink = false;
    uint64_t links = 0;  // hard links to the inode
    uint32_t owner = 0;
};

// Facts of what `szPath` names (the link itself when `followLinks` is false), or of an open file.
std::optional<FileFacts> FactsOfPath(const char* szPath, bool followLinks);
std::optional<FileFacts> FactsOfFile(FileHandle hFile);

// Opens an existing file for writing in place. Never follows a symbolic link (fails with
// ELOOP for one), never blocks, never creates.
FileHandle OpenFileForOverwrite(const char* szPath);
// Writes all `nLength` bytes at `offset`.
bool WriteFileAt(FileHandle hFile, const void* pData, size_t nLength, uint64_t offset);
// Brings the file's data to the device.
bool FlushFileData(FileHandle hFile);

// Whether this process may delete the name `szPath` from its folder: it needs write and search
// permission on the folder and, in a sticky folder (such as /tmp), must own the file or the
// folder or be the superuser. `nameOwner` owns what the name points at without following a
// link. False with EACCES or EPERM when it may not.
bool MayDeleteName(const char* szPath, uint32_t nameOwner);
// Removes the name (a symbolic link itself, never its target).
bool DeleteFileName(const char* szPath);

}  // namespace plat
