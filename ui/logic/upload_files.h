#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace uilogic {

// Limits of one upload: at most 10 files, at most 524,288,000 bytes (500 x 1,048,576) in all.
// The main window wants the total below the byte limit; the transfer dialog lets it reach it.
inline constexpr size_t kMaxUploadFiles = 10;
inline constexpr uint64_t kMaxUploadBytes = 524'288'000;

// The size of `path` as a directory listing shows it, without opening the file: a folder,
// anything that is not a regular file and a path whose status cannot be read count 0 (intake
// refuses them; a file that went away meanwhile fails at the upload). A symbolic link counts
// what it points to, since the upload reads through it.
uint64_t FileSizeOf(const std::string& path);

// The sum of FileSizeOf over `paths`; it stops at the largest count rather than wrapping.
uint64_t TotalUploadSize(const std::vector<std::string>& paths);

// The part of `path` after its last '/', or the whole path when it has none.
std::string FileDisplayName(const std::string& path);

// Whether the file at `path` can be taken into an upload: 0 when it can; 317 when its name is
// not valid UTF-8; 316 when it is not a regular file (a folder, FIFO, device, socket, a
// missing file or a broken link) or cannot be opened for reading. A symbolic link to a regular
// file is taken, as the upload reads through it. Never blocks: only a regular file is opened.
unsigned CheckFileToTake(const std::string& path);

// `text` with every byte that is not part of valid UTF-8 written as \xE9 (upper-case hex).
std::string EscapeInvalidUtf8(const std::string& text);

// Message 316 or 317 naming the file `name` (escaped where it is not UTF-8).
std::string FormatFileRefusal(unsigned messageId, const std::string& name);

// The outcome of a check of files to take: accepted, or the message to show. The text is the
// string-table entry, or names the file for 316 and 317.
struct IntakeVerdict {
    unsigned messageId = 0;
    std::string text;
    bool accepted() const { return messageId == 0; }
};

// The first of `paths` that CheckFileToTake refuses, named by its file name as the file list
// shows it; accepted when every one can be taken.
IntakeVerdict CheckFilesToTake(const std::vector<std::string>& paths);

// "name (2.5Mbyte)": the entry of one file in the file lists.
std::string FormatFileEntry(const std::string& name, uint64_t size);
// The same for the file at `path`, its size read from the file system.
std::string FormatFileEntry(const std::string& path);

// 301 when `addedCount` more files would not fit beside `listedCount` (at most 10 in all), else
// 0: the first check of every intake, made before any file is opened.
unsigned CheckFileCount(size_t listedCount, size_t addedCount);

// The main window's checks of dropped or picked files, in their order: an account must be
// configured (300), at most 10 files (301, before any file is opened), every file can be taken
// (316, 317: CheckFilesToTake), a total below 524,288,000 bytes (309). Accepted when the files
// may go to the transfer dialog.
IntakeVerdict CheckMainWindowIntake(bool accountConfigured, const std::vector<std::string>& paths);

// The transfer dialog's check of dropped files: whether files of `addedSizes` may join
// `listedCount` files of `listedTotal` bytes: 0 when they may, 301 when there are more of them than
// places left (checked first, before any size matters), 313 when the new total would exceed
// 524,288,000 bytes. A total of exactly 524,288,000 is accepted.
unsigned CheckFilesToAdd(size_t listedCount, uint64_t listedTotal,
                         const std::vector<uint64_t>& addedSizes);

// The files listed for one upload, in the order they were added (the upload order), with
// their list entries and their total. The total only grows: it is the sum of the sizes the
// entries show.
class UploadFileList {
public:
    struct File {
        std::string path;
        uint64_t size = 0;
        std::string entry;  // FormatFileEntry of the path
    };

    // Lists a file without any limit check (the caller has checked it).
    const File& Add(const std::string& path);

    // Adds all of `paths` when every one can be taken (CheckFilesToTake) and CheckFilesToAdd
    // allows them; otherwise adds none and returns the refusal (301 first, before any file is
    // opened; then 316 or 317 naming the file; then 313). Each file's size is read once.
    IntakeVerdict AddChecked(const std::vector<std::string>& paths);

    const std::vector<File>& files() const { return m_files; }
    std::vector<std::string> paths() const;
    uint64_t totalSize() const { return m_total; }

private:
    std::vector<File> m_files;
    uint64_t m_total = 0;
};

}  // namespace uilogic
