/*
 * Handles each multipart part as it arrives. onHeader starts a part, closing the previous file
 * and, for a file part, opening a new numbered file. onData appends text to the part's value or
 * writes bytes to the open file, and finish closes the last file. m_parts, the single open
 * descriptor and the first error are shared by these calls, which must come in header-then-data
 * order, and each false return comes with error() set.
 */
#include "standin/form_reader.h"

#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

namespace standin {

FormReader::FormReader(std::filesystem::path folder) : m_folder(std::move(folder)) {}

FormReader::~FormReader() {
    closeFile();
}

bool FormReader::closeFile() {
    if (m_fd < 0) {
        return true;
    }
    const bool ok = ::close(m_fd) == 0;
    m_fd = -1;
    // Only the first error is kept, so a close failure never hides a write error that came before
    // it.
    if (!ok && m_error.empty()) {
        m_error = std::string("closing a received file failed: ") + strerror(errno);
    }
    return ok;
}

std::optional<std::string> FormReader::field(const std::string& name) const {
    for (const auto& part : m_parts) {
        if (part.name == name && !part.isFile) {
            return part.value;
        }
    }
    return std::nullopt;
}

bool FormReader::onHeader(const httplib::MultipartFormData& head) {
    if (!closeFile()) {
        return false;
    }
    if (head.name.empty()) {
        m_error = "a part without a name";
        return false;
    }
    RecordPart part;
    part.name = head.name;
    // Every file part carries a Content-Type line; a text part has none.
    part.isFile = !head.filename.empty() || !head.content_type.empty();
    if (part.isFile) {
        part.value = head.filename;
        part.contentType = head.content_type;
        // Files are named by their 1-based position among all parts, text parts included: a text
        // part followed by a file part gives "2.bin".
        part.storedName = std::to_string(m_parts.size() + 1) + ".bin";
        // O_EXCL and O_NOFOLLOW refuse an existing file or symbolic link at that name instead of
        // writing through it.
        m_fd = ::open((m_folder / part.storedName).c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error =
                "cannot create " + (m_folder / part.storedName).string() + ": " + strerror(errno);
            return false;
        }
        if (fileByteLimit) {
            m_limit = fileByteLimit(*this);
        }
    }
    m_parts.push_back(std::move(part));
    return true;
}

bool FormReader::onData(const char* data, size_t size) {
    if (m_parts.empty()) {
        m_error = "data before the first part head";
        return false;
    }
    RecordPart& part = m_parts.back();
    // Counts the bytes of every part, text or file, whether they are kept or not.
    m_valueBytes += size;
    if (!part.isFile) {
        if (part.value.size() + size > kMaxTextBytes) {
            m_error = "text part \"" + part.name + "\" longer than " +
                      std::to_string(kMaxTextBytes) + " bytes";
            return false;
        }
        part.value.append(data, size);
        return true;
    }
    part.size += size;
    m_fileBytes += size;
    // The part's size keeps growing past the limit, so it records the bytes sent, not the bytes
    // stored.
    if (m_fileBytes > m_limit) {
        m_overLimit = true;
        return true;  // read on to the end of the body, keep nothing more
    }
    while (size > 0) {
        ssize_t n = ::write(m_fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            m_error = "writing " + part.storedName + " failed: " + strerror(errno);
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool FormReader::finish() {
    return closeFile() && m_error.empty();
}

}  // namespace standin
