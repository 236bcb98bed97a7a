// The installed desktop entry: valid for the desktop tools, and asking file managers for the
// chosen files as separate arguments, so that "Open with" hands them to the uploader.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

const std::string kEntry = std::string(VELKARI_SOURCE_DIR) + "/res/desktop/velkariuploader.desktop";

}  // namespace

TEST(DesktopEntry, ExecTakesFiles) {
    std::ifstream in(kEntry);
    ASSERT_TRUE(in) << kEntry;
    std::string line;
    std::string exec;
    while (std::getline(in, line)) {
        if (line.rfind("Exec=", 0) == 0) {
            exec = line.substr(5);
        }
    }
    EXPECT_EQ(exec, "velkariuploader %F");
}

TEST(DesktopEntry, PassesDesktopFileValidate) {
    const std::string command = "desktop-file-validate '" + kEntry + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << command << " (package desktop-file-utils)";
}
