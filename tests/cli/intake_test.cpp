// velkari-upload takes files by the windows' intake rule: more than ten files, a folder or a name
// that is not UTF-8 stops the command before anything is sent, with a message naming the file as
// it was given.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "res/strings.h"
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

    // Eleven items, the last a folder: the count is checked first, before any file is opened.
    std::vector<std::string> elevenWithFolder(10, file);
    elevenWithFolder.push_back(folder);

    struct Case {
        const char* what;
        std::vector<std::string> paths;
        std::string message;
    };
    const Case cases[] = {
        {"folder",
         {file, folder},
         "「" + folder + "」はアップロードできません。通常のファイルではないか、読み込めません。"},
        {"name not UTF-8",
         {file, notUtf8},
         "「" + (dir / "caf\\xE9.txt").string() +
             "」はファイル名の文字コードが正しくないため、アップロードできません。"},
        {"eleven items", elevenWithFolder, LoadAppString(IDS_ERR_TOO_MANY_FILES)},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"send", "--to", "x@example.jp"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        testsupport::ChildProcess upload(
            VELKARI_UPLOAD_PATH, args,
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
