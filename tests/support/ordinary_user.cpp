/*
 * Reruns the current gtest test in a child copy of this test program, dropped to an ordinary user
 * when running as root, and lets that child find copies of the programs it needs.
 * RerunCurrentTestAsOrdinaryUser copies the programs into a temporary folder anyone may enter,
 * builds the child's command line and environment, starts it through ChildProcess and judges it by
 * its exit status and its plain gtest output. The child recognizes itself through the mark
 * variable that IsOrdinaryUserRun reads, and ProgramPath then maps a built path to its copy
 * through the folder variable set alongside that mark.
 */
#include "tests/support/ordinary_user.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace testsupport {

namespace {

// The child recognizes itself by this variable's presence alone; its value is never read.
constexpr const char* kChildMark = "VELKARI_TEST_ORDINARY_USER";
// Where the child finds the copies of the programs it may start.
constexpr const char* kProgramFolder = "VELKARI_TEST_PROGRAM_DIR";

// The full path of `program` found along PATH, or "" when it is not there.
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    // Without PATH the search falls back to /usr/bin and then /bin.
    std::istringstream folders(path ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / program;
        // An empty entry, as in "a::b", is skipped rather than taken as the current folder; the
        // first executable match wins.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
    }
    return {};
}

// Suite and test name joined as --gtest_filter expects, e.g. "Perms.ReadOnly"; current_test_info
// is dereferenced, so this must run inside a test body.
std::string CurrentTestName() {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return std::string(info->test_suite_name()) + "." + info->name();
}

}  // namespace

bool RunsAsRoot() {
    return ::geteuid() == 0;
}

bool IsOrdinaryUserRun() {
    return std::getenv(kChildMark) != nullptr;
}

std::string ProgramPath(const std::string& builtPath) {
    const char* folder = std::getenv(kProgramFolder);
    // Outside a child, or when the folder variable is absent, the built path is used unchanged.
    if (!folder || !IsOrdinaryUserRun()) {
        return builtPath;
    }
    // Only the file name survives, e.g. "build/tools/velk-x" becomes "FOLDER/velk-x", matching how
    // the parent named each copy.
    return (std::filesystem::path(folder) / std::filesystem::path(builtPath).filename()).string();
}

void RerunCurrentTestAsOrdinaryUser(const std::map<std::string, std::string>& env,
                                    std::chrono::milliseconds timeout,
                                    const std::vector<std::string>& programs) {
    namespace fs = std::filesystem;
    const TempDir copies;
    // Mode 0755 on the folder lets the dropped user enter it and reach the copies.
    fs::permissions(copies.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    std::vector<std::string> toCopy = programs;
    // This running test program is copied too, so the child starts from the copy rather than from
    // the build tree.
    toCopy.push_back(fs::read_symlink("/proc/self/exe").string());
    toCopy.push_back(VELKARI_STANDIN_PATH);
    for (const auto& built : toCopy) {
        fs::copy_file(built, copies / fs::path(built).filename().string(),
                      fs::copy_options::overwrite_existing);
    }
    const std::string self =
        (copies / fs::read_symlink("/proc/self/exe").filename().string()).string();
    std::string program = self;
    std::vector<std::string> args;
    // As root, setpriv becomes the program and runs the copy after "--"; otherwise the copy is
    // started directly as this user.
    if (RunsAsRoot()) {
        program = FindOnPath("setpriv");
        ASSERT_FALSE(program.empty()) << "setpriv is needed to run a test as an ordinary user";
        const std::string id = std::to_string(kOrdinaryUserId);
        // --clear-groups drops root's supplementary groups, so group permissions granted to them
        // do not apply in the child.
        args = {"--reuid=" + id, "--regid=" + id, "--clear-groups", "--", self};
    }
    // Plain text output read below, and no report file the ordinary user may not write.
    args.insert(args.end(),
                {"--gtest_filter=" + CurrentTestName(), "--gtest_color=no", "--gtest_output="});
    auto childEnv = env;
    // The caller's env entries override this process's environment in ChildProcess, and both marks
    // are then forced over anything the caller gave.
    childEnv.insert_or_assign(kChildMark, "1");
    childEnv.insert_or_assign(kProgramFolder, copies.path().string());
    // A sanitizer's suppressions file in the build tree is out of the child's reach too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const auto given = childEnv.find(name);
        // A value the caller passed for a sanitizer variable takes precedence over the inherited
        // one.
        std::string options = given != childEnv.end()
                                  ? given->second
                                  : std::string(std::getenv(name) ? std::getenv(name) : "");
        const std::string key = "suppressions=";
        const auto at = options.find(key);
        if (at == std::string::npos) {
            continue;
        }
        const auto from = at + key.size();
        // The path ends at the next ':' or at the string's end, e.g.
        // "halt_on_error=1:suppressions=/b/s.txt:x=1" yields "/b/s.txt".
        const auto to = std::min(options.find(':', from), options.size());
        const fs::path file = options.substr(from, to - from);
        // Prefixing the variable's name keeps two sanitizers' files of the same name from
        // overwriting each other.
        const fs::path copy = copies / (std::string(name) + "-" + file.filename().string());
        std::error_code ec;
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing, ec);
        // When the copy fails, the option stays as given.
        if (!ec) {
            options.replace(from, to - from, copy.string());
            childEnv.insert_or_assign(name, options);
        }
    }
    // A sharded parent must not leave the child with a shard that lacks the test.
    childEnv.insert_or_assign("GTEST_TOTAL_SHARDS", "1");
    childEnv.insert_or_assign("GTEST_SHARD_INDEX", "0");

    const TempDir logs;
    const std::string out = (logs / "stdout").string();
    const std::string err = (logs / "stderr").string();
    // Standard output and error go to files in their own temporary folder; standard input stays
    // inherited.
    ChildProcess child(program, args, childEnv, {"", out, err});
    const auto status = child.waitExit(timeout);
    const std::string output = readFile(out) + readFile(err);
    // nullopt means the timeout passed; the ChildProcess destructor then kills and reaps the child
    // when this scope ends.
    if (!status) {
        ADD_FAILURE() << "the child did not end in time\n" << output;
    } else if (*status != 0) {
        ADD_FAILURE() << "the child ended with " << *status << "\n" << output;
    } else if (output.find("[  PASSED  ] 1 test.") == std::string::npos) {
        // A filter that matched nothing, or a skipped child, passes without testing anything.
        ADD_FAILURE() << "the child did not run and pass the test\n" << output;
    }
}

}  // namespace testsupport
