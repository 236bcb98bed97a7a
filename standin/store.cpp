/*
 * Keeps accepted requests on disk. Each request first gets a numbered incoming folder; commit
 * writes its request.txt record, renames the folder under a random id into transfers, myfolder or
 * log, and appends kind and id to index.txt. An id-to-kind map and per-mail my-folder byte totals
 * are rebuilt from index.txt at start and updated by commit under one mutex. find reads a record
 * back from disk, and the authentication counter is kept in authcount.
 */
#include "standin/store.h"

#include <ctime>
#include <fstream>
#include <system_error>

#include "standin/accounts.h"
#include "standin/record_format.h"

namespace fs = std::filesystem;

namespace standin {

// Returns the first matching text part; file parts with the same name are skipped.
std::optional<std::string> Record::field(const std::string& name) const {
    for (const auto& part : parts) {
        if (part.name == name && !part.isFile) {
            return part.value;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Record::values(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& part : parts) {
        if (part.name == name && !part.isFile) {
            out.push_back(part.value);
        }
    }
    return out;
}

std::vector<const RecordPart*> Record::files() const {
    std::vector<const RecordPart*> out;
    for (const auto& part : parts) {
        if (part.isFile) {
            out.push_back(&part);
        }
    }
    return out;
}

// Sums the sizes of file parts only; text values add nothing.
uint64_t Record::fileBytes() const {
    uint64_t total = 0;
    for (const auto& part : parts) {
        total += part.isFile ? part.size : 0;
    }
    return total;
}

namespace {

// Any kind other than transfer and myfolder maps to the log folder.
const char* folderName(const std::string& kind) {
    if (kind == "transfer") {
        return "transfers";
    }
    if (kind == "myfolder") {
        return "myfolder";
    }
    return "log";
}

void writeRecord(const Record& record, const fs::path& file) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << encodeLine({"kind", record.kind}) << '\n'
        << encodeLine({"id", record.id}) << '\n'
        << encodeLine({"date", std::to_string(record.date)}) << '\n'
        << encodeLine({"mail", record.mail}) << '\n';
    // Parts are written in stored order, so readRecord restores them in the same order.
    for (const auto& p : record.parts) {
        if (p.isFile) {
            out << encodeLine({"file", p.name, p.value, p.contentType, p.storedName,
                               std::to_string(p.size)})
                << '\n';
        } else {
            out << encodeLine({"text", p.name, p.value}) << '\n';
        }
    }
}

}  // namespace

Store::Store(fs::path dataDir) : m_dataDir(std::move(dataDir)) {
    std::error_code ec;
    // Requests cut off by an earlier stop are not kept.
    fs::remove_all(m_dataDir / "incoming", ec);
    for (const char* sub : {"incoming", "transfers", "myfolder", "log"}) {
        fs::create_directories(m_dataDir / sub);
    }
    std::ifstream index(m_dataDir / "index.txt");
    std::string line;
    while (std::getline(index, line)) {
        auto tokens = decodeLine(line);
        // Lines that do not decode to exactly two tokens, such as an empty line, are skipped.
        if (tokens.size() != 2) {
            continue;
        }
        m_kindById[tokens[1]] = tokens[0];
        // Only my-folder records are opened at start, to rebuild each account's usage.
        if (tokens[0] == "myfolder") {
            if (auto record = readRecord(folderFor(tokens[0], tokens[1]))) {
                m_myFolderBytes[record->mail] += record->fileBytes();
            }
        }
    }
    std::ifstream count(m_dataDir / "authcount");
    // If authcount is missing, the extraction fails and leaves m_authCount unchanged.
    count >> m_authCount;
}

fs::path Store::folderFor(const std::string& kind, const std::string& id) const {
    return m_dataDir / folderName(kind) / id;
}

fs::path Store::newIncoming() {
    std::lock_guard lock(m_mutex);
    // The sequence number is bumped under the mutex, so concurrent requests get distinct folders.
    fs::path dir = m_dataDir / "incoming" / std::to_string(++m_incomingSeq);
    fs::create_directories(dir);
    return dir;
}

void Store::discard(const fs::path& incoming) {
    std::error_code ec;
    fs::remove_all(incoming, ec);
}

std::optional<std::string> Store::commit(Record& record, const fs::path& incoming,
                                         std::optional<uint64_t> capacity) {
    std::lock_guard lock(m_mutex);
    // Checked against the totals under the same lock that updates them. For example, capacity 100
    // with 70 used refuses a 40-byte upload and discards its folder.
    if (record.kind == "myfolder" && capacity &&
        m_myFolderBytes[record.mail] + record.fileBytes() > *capacity) {
        discard(incoming);
        return std::nullopt;
    }
    // The id is the kind letter T, S or L followed by randomHex(8).
    const char prefix = record.kind == "transfer" ? 'T' : record.kind == "myfolder" ? 'S' : 'L';
    record.id = prefix + randomHex(8);
    record.date = static_cast<int64_t>(std::time(nullptr));
    // The record is written before the rename, so a folder under its final name already holds
    // request.txt.
    writeRecord(record, incoming / "request.txt");
    fs::rename(incoming, folderFor(record.kind, record.id));
    std::ofstream index(m_dataDir / "index.txt", std::ios::app);
    index << encodeLine({record.kind, record.id}) << '\n';
    index.flush();
    // The map and the totals are updated only after the folder and the index line are in place.
    m_kindById[record.id] = record.kind;
    if (record.kind == "myfolder") {
        m_myFolderBytes[record.mail] += record.fileBytes();
    }
    return record.id;
}

std::optional<Record> Store::readRecord(const fs::path& folder) {
    std::ifstream in(folder / "request.txt", std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    Record record;
    std::string line;
    while (std::getline(in, line)) {
        auto t = decodeLine(line);
        if (t.size() == 2 && t[0] == "kind") {
            record.kind = t[1];
        } else if (t.size() == 2 && t[0] == "id") {
            record.id = t[1];
        } else if (t.size() == 2 && t[0] == "date") {
            record.date = std::stoll(t[1]);
        } else if (t.size() == 2 && t[0] == "mail") {
            record.mail = t[1];
        } else if (t.size() == 3 && t[0] == "text") {
            // Lines of any other shape are ignored.
            record.parts.push_back({t[1], t[2], false, {}, {}, 0});
        } else if (t.size() == 6 && t[0] == "file") {
            record.parts.push_back({t[1], t[2], true, t[3], t[4], std::stoull(t[5])});
        }
    }
    return record;
}

// Only the map lookup is locked; the file is read outside the mutex.
std::optional<Record> Store::find(const std::string& id) const {
    std::string kind;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_kindById.find(id);
        if (it == m_kindById.end()) {
            return std::nullopt;
        }
        kind = it->second;
    }
    return readRecord(folderFor(kind, id));
}

uint64_t Store::myFolderBytes(const std::string& mail) const {
    std::lock_guard lock(m_mutex);
    auto it = m_myFolderBytes.find(mail);
    return it == m_myFolderBytes.end() ? 0 : it->second;
}

void Store::countAuthentication() {
    std::lock_guard lock(m_mutex);
    // The count is written while the mutex is still held, so writers of authcount.tmp never
    // overlap.
    ++m_authCount;
    // Written beside and renamed, so a reader never sees a half-written number.
    const fs::path tmp = m_dataDir / "authcount.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << m_authCount << '\n';
    }
    fs::rename(tmp, m_dataDir / "authcount");
}

}  // namespace standin
