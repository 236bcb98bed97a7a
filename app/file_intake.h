#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/shell/settings.h"

namespace app {

// Files taken by the main window at once, and the total they must stay below (500 MiB).
inline constexpr size_t kMaxFilesPerUpload = 10;
inline constexpr uint64_t kMaxTotalUploadBytes = 524'288'000;

// Sum of the sizes of `paths`. A folder counts 0, and so does a path whose status cannot be
// read (it is refused later, when the transfer dialog lists or sends it). Symbolic links count
// with the size of what they point to, as the upload reads through them.
uint64_t TotalUploadSize(const std::vector<std::string>& paths);

// True when the total of `paths` is below 524,288,000 bytes; an empty list passes.
bool CheckTotalUploadSize(const std::vector<std::string>& paths);

// True only when both the stored mail address and the stored token are non-empty.
bool IsAccountConfigured(const shell::SettingsStore& settings);

// The main window's checks of dropped or picked files, in their order: account (300), count
// (301, before any size is read), total size (309). Returns the string number of the message
// to show, or 0 when the files may go to the transfer dialog.
unsigned CheckFileIntake(const shell::SettingsStore& settings,
                         const std::vector<std::string>& paths);

}  // namespace app
