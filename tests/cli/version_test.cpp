#include <gtest/gtest.h>

#include <chrono>

#include "app/cli/options.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

using cli::Command;
using cli::ParseCommandLine;

TEST(CliVersion, TakesNoArguments) {
    std::string error;
    const auto cmd = ParseCommandLine({"--version"}, error);
    ASSERT_TRUE(cmd) << error;
    EXPECT_EQ(cmd->kind, Command::Kind::Version);
    EXPECT_FALSE(ParseCommandLine({"--version", "send"}, error));
    EXPECT_EQ(error, "--version takes no arguments");
    EXPECT_FALSE(ParseCommandLine({"send", "--version", "a.pdf"}, error));
}

// The version the project declares and the service host the build was configured with reach
// the installed program, even where an override of the address would be refused.
TEST(CliVersion, ProgramPrintsVersionAndBuildServiceHost) {
    testsupport::TempDir dir;
    for (const char* url : {"", "http://plain.example"}) {
        testsupport::ChildProcess proc(testsupport::ProgramPath(VELKARI_UPLOAD_PATH), {"--version"},
                                       {{"VELKARI_SERVICE_URL", url}},
                                       {"", (dir / "out").string(), (dir / "err").string()});
        EXPECT_EQ(proc.waitExit(std::chrono::seconds(30)), 0) << url;
        EXPECT_EQ(testsupport::readFile(dir / "out"),
                  "velkari-upload " VELKARI_EXPECTED_VERSION
                  "\nservice host: " VELKARI_EXPECTED_SERVICE_HOST "\n");
        EXPECT_EQ(testsupport::readFile(dir / "err"), "");
    }
}
