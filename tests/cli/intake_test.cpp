// velkari-upload takes files by the windows' intake rule: a folder or a name that is not UTF-8
// stops the command before anything is sent, with a message naming the file as it was given.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/settings.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

TEST(VelkariUploadIntake, FileThatCannotBeTakenStopsWithItsNameAndExitCode3) {
    testsupport::Standin standin;
    testsupport::TempDir dir;
    plat::SettingsStore(dir / "config/Quillmark/velkariuploader/velkariuploader.ini")
        .StoreAccount("user@example.jp", "token");
    const std::string file = dir.writeFile("a.txt", "data").string();
    std::filesystem::create_directory(dir / "photos");
    const std::string folder = (dir / "photos").string();
    const std::string notUtf8 = dir.writeFile("caf\xE9.txt", "data").string();

    struct Case {
        const char* what;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"folder", folder,
         "「" + folder + "」はアップロードできません。通常のファイルではないか、読み込めません。"},
        {"name not UTF-8", notUtf8,
         "「" + (dir / "caf\\xE9.txt").string() +
             "」はファイル名の文字コードが正しくないため、アップロードできません。"},
    };
    for (const auto& c : cases) {
        testsupport::ChildProcess upload(
            VELKARI_UPLOAD_PATH, {"send", "--to", "x@example.jp", file, c.path},
            {{"XDG_CONFIG_HOME", (dir / "config").string()},
             {"VELKARI_SERVICE_URL", standin.url()},
             {"VELKARI_CA_FILE", standin.caFile()}},
            {"/dev/null", (dir / "out").string(), (dir / "err").string()});
        EXPECT_EQ(upload.waitExit(60s), 3) << c.what;
        EXPECT_EQ(testsupport::readFile(dir / "err"), c.message + "\n") << c.what;
    }
    EXPECT_EQ(standin.authCount(), 0);
    EXPECT_TRUE(standin.requests().empty());
}

}  // namespace
