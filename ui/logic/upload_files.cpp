#include "ui/logic/upload_files.h"

#include <filesystem>
#include <system_error>

#include "res/strings.h"
#include "ui/logic/size_text.h"

namespace uilogic {

uint64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        return 0;
    }
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : static_cast<uint64_t>(size);
}

uint64_t TotalUploadSize(const std::vector<std::string>& paths) {
    uint64_t sum = 0;
    for (const auto& path : paths) {
        const uint64_t size = FileSizeOf(path);
        sum = size > UINT64_MAX - sum ? UINT64_MAX : sum + size;
    }
    return sum;
}

std::string FileDisplayName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FormatFileEntry(const std::string& name, uint64_t size) {
    return name + " (" + FormatSize(size) + ")";
}

std::string FormatFileEntry(const std::string& path) {
    return FormatFileEntry(FileDisplayName(path), FileSizeOf(path));
}

unsigned CheckMainWindowIntake(bool accountConfigured, const std::vector<std::string>& paths) {
    if (!accountConfigured) {
        return IDS_ERR_NO_ACCOUNT;
    }
    if (paths.size() > kMaxUploadFiles) {
        return IDS_ERR_TOO_MANY_FILES;
    }
    if (TotalUploadSize(paths) >= kMaxUploadBytes) {
        return IDS_ERR_TOO_LARGE;
    }
    return 0;
}

unsigned CheckFilesToAdd(size_t listedCount, uint64_t listedTotal,
                         const std::vector<uint64_t>& addedSizes) {
    const size_t placesLeft = listedCount >= kMaxUploadFiles ? 0 : kMaxUploadFiles - listedCount;
    if (addedSizes.size() > placesLeft) {
        return IDS_ERR_TOO_MANY_FILES;
    }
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

unsigned UploadFileList::AddChecked(const std::vector<std::string>& paths) {
    std::vector<uint64_t> sizes;
    if (m_files.size() + paths.size() <= kMaxUploadFiles) {
        sizes.reserve(paths.size());
        for (const auto& path : paths) {
            sizes.push_back(FileSizeOf(path));
        }
    } else {
        // Too many: refused on the count alone, without reading any size.
        sizes.resize(paths.size());
    }
    if (const unsigned refusal = CheckFilesToAdd(m_files.size(), m_total, sizes)) {
        return refusal;
    }
    for (size_t i = 0; i < paths.size(); ++i) {
        m_total += sizes[i];
        m_files.push_back(
            File{paths[i], sizes[i], FormatFileEntry(FileDisplayName(paths[i]), sizes[i])});
    }
    return 0;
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
