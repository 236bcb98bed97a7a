#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

// Root reads, writes and deletes whatever the modes say, and CI runs as root. A test about
// permissions therefore runs its body again in a child process of this test program, dropped
// to the unprivileged user 65534 with setpriv, and passes when that run passes.
namespace servicetest {

inline constexpr const char* kUnprivilegedId = "65534";

// Whether the test must hand its body to an unprivileged child.
inline bool RunsAsRoot() {
    return ::geteuid() == 0;
}

// Runs the current test in a child process as user 65534, with `env` added to its environment.
// The child is a fresh copy of this program with a filter naming only this test; it starts its
// own stand-in and temporary folders.
inline void RerunCurrentTestAsUnprivilegedUser(const std::map<std::string, std::string>& env = {}) {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "." + info->name();
    char self[PATH_MAX] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);

    const testsupport::TempDir logs;
    const std::string out = (logs / "stdout").string();
    const std::string err = (logs / "stderr").string();
    testsupport::ChildProcess child(
        "/usr/bin/setpriv",
        {std::string("--reuid=") + kUnprivilegedId, std::string("--regid=") + kUnprivilegedId,
         "--clear-groups", "--", std::string(self, static_cast<size_t>(length)),
         "--gtest_filter=" + name},
        env, {"", out, err});
    const auto status = child.waitExit(std::chrono::seconds(120));
    const std::string output = testsupport::readFile(out) + testsupport::readFile(err);
    ASSERT_TRUE(status.has_value()) << "the child did not end\n" << output;
    EXPECT_EQ(*status, 0) << output;
    // A filter that matched nothing would pass without testing anything.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

}  // namespace servicetest
