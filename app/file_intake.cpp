/*
 * Decides whether a batch of paths may go on to upload and returns the string id of the first
 * failed check, or 0 when all pass. The checks run in a fixed order: account, file count, then
 * total size. Sizes are read with stat only when the first two checks pass.
 */
#include "app/file_intake.h"

#include <sys/stat.h>

#include "res/strings.h"

namespace app {

uint64_t TotalUploadSize(const std::vector<std::string>& paths) {
    uint64_t sum = 0;
    for (const auto& path : paths) {
        struct stat st {};
        // stat follows symbolic links, and anything that fails or is not a regular file adds 0.
        if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            sum += static_cast<uint64_t>(st.st_size);
        }
    }
    return sum;
}

bool CheckTotalUploadSize(const std::vector<std::string>& paths) {
    // Strict: a total of exactly 524,288,000 bytes is refused.
    return TotalUploadSize(paths) < kMaxTotalUploadBytes;
}

bool IsAccountConfigured(const shell::SettingsStore& settings) {
    return settings.IsAccountConfigured();
}

unsigned CheckFileIntake(const shell::SettingsStore& settings,
                         const std::vector<std::string>& paths) {
    if (!IsAccountConfigured(settings)) {
        return IDS_ERR_NO_ACCOUNT;
    }
    if (paths.size() > kMaxFilesPerUpload) {
        return IDS_ERR_TOO_MANY_FILES;
    }
    if (!CheckTotalUploadSize(paths)) {
        return IDS_ERR_TOO_LARGE;
    }
    return 0;
}

}  // namespace app
