#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

// velkari-upload run as a user runs it: its own stand-in service, a private settings folder,
// and standard input, output and error in files.
namespace clitest {

inline constexpr const char* kMail = "user@example.jp";
inline constexpr const char* kPassword = "secret";

struct Result {
    std::optional<int> status;  // nullopt when it did not end in time
    std::string out;
    std::string err;
};

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class UploadCommandTest : public testing::Test {
protected:
    testsupport::Standin standin;
    testsupport::TempDir dir;
    std::filesystem::path folder = dir / "config/Quillmark/velkariuploader";
    plat::SettingsStore settings{folder / "velkariuploader.ini"};

    // The environment that points the program at `dir` and the stand-in, with `extra` added.
    std::map<std::string, std::string> Env(
        const std::map<std::string, std::string>& extra = {}) const {
        std::map<std::string, std::string> env{{"XDG_CONFIG_HOME", (dir / "config").string()},
                                               {"VELKARI_SERVICE_URL", standin.url()},
                                               {"VELKARI_CA_FILE", standin.caFile()}};
        for (const auto& [name, value] : extra) {
            env.insert_or_assign(name, value);
        }
        return env;
    }

    // Starts the program with `input` as its standard input; its output goes to dir/out and
    // dir/err.
    testsupport::ChildProcess Start(const std::vector<std::string>& args,
                                    const std::string& input = "",
                                    const std::map<std::string, std::string>& extraEnv = {}) {
        const auto in = dir.writeFile("stdin", input);
        return testsupport::ChildProcess(
            testsupport::ProgramPath(VELKARI_UPLOAD_PATH), args, Env(extraEnv),
            {in.string(), (dir / "out").string(), (dir / "err").string()});
    }

    // Runs the program to its end and returns its exit status and output.
    Result Run(const std::vector<std::string>& args, const std::string& input = "",
               const std::map<std::string, std::string>& extraEnv = {}) {
        auto proc = Start(args, input, extraEnv);
        Result r;
        r.status = proc.waitExit(std::chrono::seconds(120));
        r.out = testsupport::readFile(dir / "out");
        r.err = testsupport::readFile(dir / "err");
        return r;
    }
};

}  // namespace clitest
