#include "tests/support/ordinary_user.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "tests/support/process.h"

namespace testsupport {

namespace {

constexpr const char* kChildMark = "VELKARI_TEST_ORDINARY_USER";

// The full path of `program` found along PATH, or "" when it is not there.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

}  // namespace

bool IsOrdinaryUserRun() {
    return std::getenv(kChildMark) != nullptr;
}

std::optional<int> RunTestAsOrdinaryUser(const std::string& testName,
                                         const std::map<std::string, std::string>& env,
                                         std::chrono::milliseconds timeout) {
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string program = self;
    std::vector<std::string> args;
    if (::geteuid() == 0) {
        program = FindOnPath("setpriv");
        if (program.empty()) {
            throw std::runtime_error("setpriv is needed to run a test as an ordinary user");
        }
        args = {"--reuid=65534", "--regid=65534", "--clear-groups", "--", self};
    }
    std::string filter = "--gtest_filter=";
    filter += testName;
    args.push_back(std::move(filter));
    auto childEnv = env;
    childEnv.insert_or_assign(kChildMark, std::string(1, '1'));
    ChildProcess child(program, args, childEnv);
    return child.waitExit(timeout);
}

}  // namespace testsupport
