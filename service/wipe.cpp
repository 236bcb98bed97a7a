#include "service/wipe.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <random>
#include <vector>

namespace service_wipe {

namespace {

using Problem = CServiceClient::FileProblem;

constexpr size_t kWipeChunk = 1'024'000;
constexpr int kWipePasses = 10;

// Closes the handle when the removal leaves, whichever way; its lock goes with it.
class HandleGuard {
public:
    explicit HandleGuard(plat::FileHandle h) : m_h(h) {}
    ~HandleGuard() { plat::CloseFile(m_h); }
    HandleGuard(const HandleGuard&) = delete;
    HandleGuard& operator=(const HandleGuard&) = delete;

private:
    plat::FileHandle m_h;
};

bool Refused(uint32_t error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// Deletes the name alone; `done` is what a success means.
std::optional<Problem> DeleteName(const std::string& path, uint32_t owner,
                                  std::optional<Problem> done) {
    if (!plat::MayDeleteName(path.c_str(), owner)) {
        return Problem::NotPermitted;
    }
    if (!plat::DeleteFileName(path.c_str())) {
        return Refused(plat::LastSystemError()) ? Problem::NotPermitted : Problem::WipeFailed;
    }
    return done;
}

// Why `path` could not be opened for overwriting, or the removal of a symbolic link.
std::optional<Problem> WithoutOpening(const std::string& path) {
    const uint32_t error = plat::LastSystemError();
    const auto facts = plat::FactsOfPath(path.c_str(), false);
    if (!facts) {
        return Problem::Changed;  // gone: what was sent is not there to remove
    }
    if (facts->symbolicLink) {
        // The link is removed as it stands; its target is never written.
        return DeleteName(path, facts->owner, std::nullopt);
    }
    if (error == ETXTBSY) {
        return Problem::InUse;  // a running program
    }
    if (Refused(error)) {
        return Problem::NotPermitted;
    }
    return facts->regular ? Problem::WipeFailed : Problem::Changed;
}

bool Overwrite(plat::FileHandle file, uint64_t size, const CServiceClient::WipeObserver& observer) {
    if (size == 0) {
        return true;
    }
    std::vector<uint8_t> buffer(kWipeChunk);
    // One generator for the file, seeded once with the time in seconds: seeded again before each
    // pass, every pass of the same second wrote the same value.
    std::minstd_rand generator(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
    for (int pass = 0; pass < kWipePasses; ++pass) {
        // One byte value per pass, 0 to 254.
        std::fill(buffer.begin(), buffer.end(), static_cast<uint8_t>(generator() % 255));
        for (uint64_t offset = 0; offset < size;) {
            const size_t chunk = static_cast<size_t>(std::min<uint64_t>(kWipeChunk, size - offset));
            if (!plat::WriteFileAt(file, buffer.data(), chunk, offset)) {
                return false;
            }
            if (observer) {
                observer(pass, chunk);
            }
            offset += chunk;
        }
        // Each pass reaches the device before the next one overwrites it in the page cache.
        if (!plat::FlushFileData(file)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Problem> RemoveFile(const std::string& path,
                                  const std::optional<plat::FileIdentity>& sent,
                                  const CServiceClient::WipeObserver& observer) {
    const plat::FileHandle file = plat::OpenFileForOverwrite(path.c_str());
    if (file == plat::kInvalidFile) {
        return WithoutOpening(path);
    }
    HandleGuard guard(file);

    // Every check comes before the first byte is written: a file that is kept stays intact.
    const auto facts = plat::FactsOfFile(file);
    if (!facts) {
        return Problem::WipeFailed;
    }
    if (!facts->regular) {
        return Problem::Changed;
    }
    if (!plat::TryLockFile(file, plat::FileLock::Exclusive)) {
        return plat::LastSystemError() == plat::kErrorFileLocked ? Problem::InUse
                                                                 : Problem::WipeFailed;
    }
    if (sent && facts->identity != *sent) {
        return Problem::Changed;
    }
    if (facts->links > 1) {
        // Other names share the content: overwriting it would destroy files the user did not
        // name. Only this name goes.
        return DeleteName(path, facts->owner, Problem::OtherLinks);
    }
    if (!plat::MayDeleteName(path.c_str(), facts->owner)) {
        return Problem::NotPermitted;
    }

    if (!Overwrite(file, facts->identity.size, observer)) {
        return Problem::WipeFailed;
    }
    // The name must still stand for the file just overwritten; another file put in its place
    // meanwhile is not deleted.
    const auto named = plat::FactsOfPath(path.c_str(), false);
    if (!named || named->identity.device != facts->identity.device ||
        named->identity.inode != facts->identity.inode) {
        return Problem::Changed;
    }
    // Deleted while still held, so no sender opens it between the last pass and the deletion.
    if (!plat::DeleteFileName(path.c_str())) {
        return Refused(plat::LastSystemError()) ? Problem::NotPermitted : Problem::WipeFailed;
    }
    return std::nullopt;
}

}  // namespace service_wipe

CServiceClient::WipeResult CServiceClient::WipeAndDeleteFile(const std::string& path) {
    return WipeAndDeleteFile(path, WipeObserver{});
}

CServiceClient::WipeResult CServiceClient::WipeAndDeleteFile(const std::string& path,
                                                             const WipeObserver& observer) {
    return WipeResult{service_wipe::RemoveFile(path, std::nullopt, observer)};
}
