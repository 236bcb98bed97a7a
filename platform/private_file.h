#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

// Small per-user files (the stored settings) that are read without surprises and replaced
// whole or not at all.
namespace plat {

// The content of `file` when it is a regular file of at most `maxBytes`; nullopt when it is
// missing, unreadable, larger, or anything but a regular file. A symbolic link is never
// followed, and a FIFO or device is never opened in a way that can block.
std::optional<std::string> ReadRegularFile(const std::filesystem::path& file, size_t maxBytes);

// What an update does to the permissions of the file's folder.
enum class FolderAccess {
    MakePrivate,  // the folder loses any group and other permissions
    Keep,         // a folder the program does not own (one a link led to)
};

// Replaces `file` with `update(old content)` (nullopt: no file yet) as one atomic step: the new
// content is written to a temporary file beside it (mode 0600), flushed, renamed over `file`,
// and the folder is flushed. Missing folders are made with mode 0700 and, unless told to keep
// it, the file's folder loses any group and other permissions. Updates of the same file are
// serialised between processes; temporary files that a killed update left beside `file` are removed
// by the next one. Returns false, leaving `file` as it was and no temporary file behind, when the
// existing file cannot be read whole (see ReadRegularFile), when something other than a regular
// file stands at `file`, or when writing fails; a failure to flush the folder after the rename
// is reported too.
bool UpdatePrivateFile(const std::filesystem::path& file, size_t maxBytes,
                       const std::function<std::string(const std::optional<std::string>&)>& update,
                       FolderAccess folder = FolderAccess::MakePrivate);

}  // namespace plat
