#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace standin {

struct RecordPart {
    std::string name;
    std::string value;  // text value, or the file name as the client sent it
    bool isFile = false;
    std::string contentType;  // file parts
    std::string storedName;   // file parts: file inside the request folder
    uint64_t size = 0;        // file parts: bytes received
};

// One accepted request as kept in the data folder.
struct Record {
    std::string kind;  // "transfer", "myfolder" or "log"
    std::string id;
    std::string mail;
    int64_t date = 0;
    std::vector<RecordPart> parts;  // wire order

    std::optional<std::string> field(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;
    std::vector<const RecordPart*> files() const;
    uint64_t fileBytes() const;
};

// The data folder:
//   tls/                 generated certificate and key
//   tokens.txt           issued tokens
//   authcount            number of authentication requests received
//   index.txt            "kind id" of every stored request, oldest first
//   incoming/N/          requests being received (removed when refused)
//   transfers/ID/, myfolder/ID/, log/ID/   request.txt (see record_format.h) and the files
class Store {
public:
    explicit Store(std::filesystem::path dataDir);

    const std::filesystem::path& dataDir() const { return m_dataDir; }

    std::filesystem::path newIncoming();
    void discard(const std::filesystem::path& incoming);

    // Gives the record an identifier and date and moves the incoming folder into place. A
    // my-folder record is stored only while the account's stored bytes stay within `capacity`;
    // otherwise nothing is stored and nullopt comes back.
    std::optional<std::string> commit(Record& record, const std::filesystem::path& incoming,
                                      std::optional<uint64_t> capacity);

    std::optional<Record> find(const std::string& id) const;
    uint64_t myFolderBytes(const std::string& mail) const;

    void countAuthentication();

private:
    std::filesystem::path folderFor(const std::string& kind, const std::string& id) const;
    static std::optional<Record> readRecord(const std::filesystem::path& folder);

    const std::filesystem::path m_dataDir;
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_kindById;
    std::map<std::string, uint64_t> m_myFolderBytes;  // per mail
    uint64_t m_incomingSeq = 0;
    int m_authCount = 0;
};

}  // namespace standin
