#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// Root reads, writes and deletes whatever the modes say, and CI runs as root. A test about
// permissions therefore runs its body again in a child process of this test program, dropped
// to an ordinary user, and passes when that run passes.
namespace testsupport {

// The user and group a child started as root runs as.
inline constexpr uid_t kOrdinaryUserId = 65534;

// Whether this process runs as root, so that a permission test must hand its body to a child.
bool RunsAsRoot();

// True in the child process that RerunCurrentTestAsOrdinaryUser started.
bool IsOrdinaryUserRun();

// Runs the current test again, alone, in a child process of this test program with `env` added
// to its environment. Started as root, the child drops to kOrdinaryUserId without supplementary
// groups (setpriv); otherwise it runs as this user. Records a failure, with the child's output,
// when the child fails, does not end within `timeout`, or did not run and pass this one test.
//
// The build tree may lie in a folder only root may enter (a private temporary clone), so the
// child runs from copies, in a folder anyone may enter, of this program, the stand-in and the
// `programs` given; the child finds them through ProgramPath.
void RerunCurrentTestAsOrdinaryUser(const std::map<std::string, std::string>& env = {},
                                    std::chrono::milliseconds timeout = std::chrono::seconds(120),
                                    const std::vector<std::string>& programs = {});

// The program built at `builtPath`, or its copy in a child that RerunCurrentTestAsOrdinaryUser
// started.
std::string ProgramPath(const std::string& builtPath);

}  // namespace testsupport
