#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

// True in the child process that RunTestAsOrdinaryUser started.
bool IsOrdinaryUserRun();

// Runs the test `testName` ("Suite.Name") of this test program again, alone, in a child process
// of an ordinary user, with `env` added to its environment. Started as root (as CI runs), the
// child drops to user and group 65534 without supplementary groups (setpriv), since root may
// read any file; otherwise it runs as this user. Returns the child's exit status (0 when every
// check in it held), or nullopt when it did not end within `timeout`.
std::optional<int> RunTestAsOrdinaryUser(
    const std::string& testName, const std::map<std::string, std::string>& env = {},
    std::chrono::milliseconds timeout = std::chrono::seconds(120));

}  // namespace testsupport
