/*
 * Checks and collects the files of one upload. Sizes come from a file's status without opening it;
 * CheckFileToTake alone opens a file, and only after its status shows a regular file. The intake
 * checks run cheapest first: the count, then each file, then the byte total, so a refused drop
 * opens nothing it need not. UploadFileList keeps paths, sizes, list entries and their running
 * total together, and AddChecked appends either all of a drop or none of it.
 */
#include "ui/logic/upload_files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/codepage.h"
#include "platform/file.h"
#include "res/strings.h"
#include "ui/logic/size_text.h"

namespace uilogic {

uint64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto file = plat::FilePath(path);
    const auto status = std::filesystem::status(file, ec);
    // status follows symbolic links, so a link to a regular file passes, and a broken link fails
    // here and counts 0.
    if (ec || !std::filesystem::is_regular_file(status)) {
        return 0;
    }
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

uint64_t TotalUploadSize(const std::vector<std::string>& paths) {
    uint64_t sum = 0;
    for (const auto& path : paths) {
        const uint64_t size = FileSizeOf(path);
        // Saturates instead of wrapping: with sum at UINT64_MAX - 1 and a size of 5, size exceeds
        // UINT64_MAX - sum (which is 1), so sum becomes UINT64_MAX.
        sum = size > UINT64_MAX - sum ? UINT64_MAX : sum + size;
    }
    return sum;
}

std::string FileDisplayName(const std::string& path) {
    return std::string(plat::FileBaseName(path));
}

unsigned CheckFileToTake(const std::string& path) {
    // The name is checked before the file system is touched, so a name that is not UTF-8 is
    // refused even when no such file exists.
    if (!plat::IsValidUtf8(FileDisplayName(path))) {
        return IDS_ERR_NAME_NOT_UTF8;
    }
    // The status first, so that a FIFO or device is never opened at all (opening some devices
    // acts on them).
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(plat::FilePath(path), ec))) {
        return IDS_ERR_NOT_A_FILE;
    }
    const plat::FileHandle file = plat::OpenFileForRead(path.c_str());
    if (file == plat::kInvalidFile) {
        return IDS_ERR_NOT_A_FILE;
    }
    plat::CloseFile(file);
    return 0;
}

std::string EscapeInvalidUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    std::string_view rest(text);
    while (!rest.empty()) {
        const auto byte = static_cast<unsigned char>(rest.front());
        const size_t length = plat::CharLength(plat::kCodePageUtf8, rest);
        // An ASCII byte, or a sequence CharLength counts as longer than one byte, is copied whole.
        // A byte of 0x80 or above that counts as one byte long is escaped instead.
        if (byte < 0x80 || length > 1) {
            out.append(rest.substr(0, length));
        } else {
            // Room for four characters (a backslash, x and two hex digits) plus the terminating
            // NUL.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
        rest.remove_prefix(length);
    }
    return out;
}

std::string FormatFileRefusal(unsigned messageId, const std::string& name) {
    return FormatAppString(static_cast<uint16_t>(messageId), EscapeInvalidUtf8(name));
}

namespace {

IntakeVerdict Refusal(unsigned messageId) {
    return {messageId, LoadAppString(static_cast<uint16_t>(messageId))};
}

}  // namespace

IntakeVerdict CheckFilesToTake(const std::vector<std::string>& paths) {
    for (const auto& path : paths) {
        if (const unsigned refusal = CheckFileToTake(path)) {
            return {refusal, FormatFileRefusal(refusal, FileDisplayName(path))};
        }
    }
    return {};
}

std::string FormatFileEntry(const std::string& name, uint64_t size) {
    return name + " (" + FormatSize(size) + ")";
}

std::string FormatFileEntry(const std::string& path) {
    return FormatFileEntry(FileDisplayName(path), FileSizeOf(path));
}

IntakeVerdict CheckMainWindowIntake(bool accountConfigured, const std::vector<std::string>& paths) {
    if (!accountConfigured) {
        return Refusal(IDS_ERR_NO_ACCOUNT);
    }
    // The count first: nothing is opened for a drop of too many.
    if (const unsigned refusal = CheckFileCount(0, paths.size())) {
        return Refusal(refusal);
    }
    if (IntakeVerdict verdict = CheckFilesToTake(paths); !verdict.accepted()) {
        return verdict;
    }
    // Uses >=, so here a total of exactly kMaxUploadBytes is refused, unlike CheckFilesToAdd,
    // which accepts it.
    if (TotalUploadSize(paths) >= kMaxUploadBytes) {
        return Refusal(IDS_ERR_TOO_LARGE);
    }
    return {};
}

unsigned CheckFileCount(size_t listedCount, size_t addedCount) {
    // Clamped at 0 so that a list already holding kMaxUploadFiles or more cannot underflow. With 8
    // listed and 3 added, 2 places are left and 3 > 2 refuses.
    const size_t placesLeft = listedCount >= kMaxUploadFiles ? 0 : kMaxUploadFiles - listedCount;
    return addedCount > placesLeft ? IDS_ERR_TOO_MANY_FILES : 0;
}

unsigned CheckFilesToAdd(size_t listedCount, uint64_t listedTotal,
                         const std::vector<uint64_t>& addedSizes) {
    if (const unsigned refusal = CheckFileCount(listedCount, addedSizes.size())) {
        return refusal;
    }
    // Example: with listedTotal 524,000,000 and an added size of 300,000, total exceeds
    // 524,288,000 - 300,000 = 523,988,000, so the drop is refused. A size that brings the total to
    // exactly 524,288,000 passes.
    uint64_t total = listedTotal;
    for (const uint64_t size : addedSizes) {
        // Compared before adding, so a huge size cannot wrap the sum round to a small one.
        if (size > kMaxUploadBytes || total > kMaxUploadBytes - size) {
            return IDS_ERR_CANNOT_ADD;
        }
        total += size;
    }
    return 0;
}

const UploadFileList::File& UploadFileList::Add(const std::string& path) {
    const uint64_t size = FileSizeOf(path);
    m_total += size;
    return m_files.emplace_back(File{path, size, FormatFileEntry(FileDisplayName(path), size)});
}

IntakeVerdict UploadFileList::AddChecked(const std::vector<std::string>& paths) {
    // Too many: refused on the count alone, before any file is opened or its size read.
    if (const unsigned refusal = CheckFileCount(m_files.size(), paths.size())) {
        return Refusal(refusal);
    }
    if (IntakeVerdict verdict = CheckFilesToTake(paths); !verdict.accepted()) {
        return verdict;
    }
    // Each size is read once into this vector, and the same values are both checked and stored.
    // The list total therefore equals what was checked, even if a file changes meanwhile.
    std::vector<uint64_t> sizes;
    sizes.reserve(paths.size());
    for (const auto& path : paths) {
        sizes.push_back(FileSizeOf(path));
    }
    if (const unsigned refusal = CheckFilesToAdd(m_files.size(), m_total, sizes)) {
        return Refusal(refusal);
    }
    // Reached only after every check has passed, so the list is never left holding part of a drop.
    for (size_t i = 0; i < paths.size(); ++i) {
        m_total += sizes[i];
        m_files.push_back(
            File{paths[i], sizes[i], FormatFileEntry(FileDisplayName(paths[i]), sizes[i])});
    }
    return {};
}

std::vector<std::string> UploadFileList::paths() const {
    std::vector<std::string> out;
    out.reserve(m_files.size());
    for (const auto& file : m_files) {
        out.push_back(file.path);
    }
    return out;
}

}  // namespace uilogic
