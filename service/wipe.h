#pragma once

#include <optional>
#include <string>

#include "platform/file.h"
#include "service/ServiceClient.h"

// Removal of one source file after an accepted upload.
namespace service_wipe {

// Overwrites `path` ten times, each pass flushed to the device, then deletes it; nullopt when
// the file is gone. Destroys only what the name stands for alone: a symbolic link or a file with
// further hard links loses only this name (OtherLinks for the latter: its content lives on). A
// file is kept, untouched, when another program holds it (InUse), when the folder does not allow
// deleting it (NotPermitted), or when it is not a regular file any more or, given `sent`, not
// the file that was sent (Changed); a failed pass or deletion is WipeFailed. The file is held
// exclusively (plat::FileLock) from the checks to its deletion.
std::optional<CServiceClient::FileProblem> RemoveFile(const std::string& path,
                                                      const std::optional<plat::FileIdentity>& sent,
                                                      const CServiceClient::WipeObserver& observer);

}  // namespace service_wipe
