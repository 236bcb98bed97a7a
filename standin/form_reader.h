#pragma once

#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "standin/store.h"

namespace standin {

// Takes a multipart/form-data body part by part from cpp-httplib's multipart reader: text values
// are kept in memory (bounded), file contents go straight to numbered files in `folder`, so an
// upload of any size needs only the reader's small buffers.
class FormReader {
public:
    static constexpr size_t kMaxTextBytes = 1024 * 1024;

    explicit FormReader(std::filesystem::path folder);
    ~FormReader();
    FormReader(const FormReader&) = delete;
    FormReader& operator=(const FormReader&) = delete;

    // Called at each file part's head: how many file bytes in all may be kept. Past the limit,
    // bytes are counted but not written and overLimit() turns true.
    std::function<uint64_t(const FormReader&)> fileByteLimit;

    bool onHeader(const httplib::MultipartFormData& head);
    bool onData(const char* data, size_t size);
    // Closes the last file; false when a write failed.
    bool finish();

    const std::vector<RecordPart>& parts() const { return m_parts; }
    std::optional<std::string> field(const std::string& name) const;
    const std::string& error() const { return m_error; }
    uint64_t valueBytes() const { return m_valueBytes; }
    bool overLimit() const { return m_overLimit; }

private:
    bool closeFile();

    std::filesystem::path m_folder;
    std::vector<RecordPart> m_parts;
    std::string m_error;
    int m_fd = -1;
    uint64_t m_valueBytes = 0;
    uint64_t m_fileBytes = 0;
    uint64_t m_limit = UINT64_MAX;
    bool m_overLimit = false;
};

}  // namespace standin
