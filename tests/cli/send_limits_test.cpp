// velkari-upload holds its input to the transfer window's limits: texts counted in bytes of code
// page 932 and valid UTF-8, files up to and including 524,288,000 bytes in all. A refusal stops
// the command with exit code 3 before the service is asked anything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "app/cli/options.h"
#include "platform/settings.h"
#include "res/strings.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;
using testsupport::readFile;

namespace {

class SendLimits : public testing::Test {
protected:
    testsupport::Standin standin;
    testsupport::TempDir dir;
    std::filesystem::path settingsFile =
        dir / "config/Quillmark/velkariuploader/velkariuploader.ini";

    struct Result {
        std::optional<int> status;
        std::string err;
    };

    Result Run(const std::vector<std::string>& args, std::chrono::seconds timeout = 60s,
               const std::string& input = "/dev/null") {
        testsupport::ChildProcess upload(VELKARI_UPLOAD_PATH, args,
                                         {{"XDG_CONFIG_HOME", (dir / "config").string()},
                                          {"VELKARI_SERVICE_URL", standin.url()},
                                          {"VELKARI_CA_FILE", standin.caFile()}},
                                         {input, (dir / "out").string(), (dir / "err").string()});
        Result r;
        r.status = upload.waitExit(timeout);
        r.err = readFile(dir / "err");
        return r;
    }

    void StoreAccount() {
        ASSERT_TRUE(plat::SettingsStore(settingsFile).StoreAccount("user@example.jp", "token"));
    }

    // A file of `size` bytes that holds no data (a hole), so its size costs no disk.
    std::string SparseFile(const std::string& name, uint64_t size) {
        const auto path = dir.writeFile(name, "");
        std::filesystem::resize_file(path, size);
        return path.string();
    }
};

TEST_F(SendLimits, TextsOverTheWindowsLimitsAreRefusedNamingTheField) {
    StoreAccount();
    const std::string file = dir.writeFile("a.txt", "data").string();
    const std::string longMessage = dir.writeFile("long.txt", std::string(100000, 'm')).string();
    const std::string tooLong = "が長すぎます。";
    std::string subject;  // 128 full-width characters: 256 bytes
    for (int i = 0; i < 128; ++i) {
        subject += "件";
    }
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--to", "名前名前名前名前名前a <x@example.jp>"},  // 21 bytes
         "宛先1の名前" + tooLong + "20バイトまで"},
        {{"--to", "x@example.jp", "--to", std::string(127, 'a') + "@x"},
         "宛先2のメールアドレス" + tooLong + "128バイトまで"},
        {{"--to", "x@example.jp", "--subject", subject}, "件名" + tooLong + "255バイトまで"},
        {{"--to", "x@example.jp", "--message", std::string(100000, 'm')},
         "メッセージ" + tooLong + "1024バイトまで"},
        {{"--to", "x@example.jp", "--message-file", longMessage},
         "メッセージ" + tooLong + "1024バイトまで"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"send"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const auto r = Run(args);
        EXPECT_EQ(r.status, 3) << c.message << ": " << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
    }
    EXPECT_EQ(standin.authCount(), 0);
    EXPECT_TRUE(standin.requests().empty());
}

TEST_F(SendLimits, TextsThatAreNotUtf8AreRefusedNamingTheField) {
    StoreAccount();
    const std::string file = dir.writeFile("a.txt", "data").string();
    const std::string latin1 = dir.writeFile("latin1.txt", "Gr\xFC\xDF Gott").string();
    const std::string notUtf8 = "の文字コードが正しくありません(UTF-8ではありません)。\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--to", "Jos\xE9 <x@example.jp>"}, "宛先1の名前" + notUtf8},
        {{"--to", "x@example.jp", "--to", "\xFF@example.jp"}, "宛先2のメールアドレス" + notUtf8},
        {{"--to", "x@example.jp", "--subject", "\x8C\x8F\x96\xBC"}, "件名" + notUtf8},
        {{"--to", "x@example.jp", "--message", "ok\xC3"}, "メッセージ" + notUtf8},
        {{"--to", "x@example.jp", "--message-file", latin1}, "メッセージ" + notUtf8},
        // Found before the sign-in, with the other texts.
        {{"--to", "x@example.jp", "--download-password-stdin"}, "ダウンロードパスワード" + notUtf8},
    };
    const std::string password = dir.writeFile("password", "pa\xE9ss\n").string();
    for (const auto& c : cases) {
        std::vector<std::string> args{"send"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const auto r = Run(args, 60s, password);
        EXPECT_EQ(r.status, 3) << c.message;
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_EQ(standin.authCount(), 0);
}

// The service may put names, addresses and the subject into mail headers: a line break or
// another control character there is refused; the message keeps its line breaks and tabs.
TEST_F(SendLimits, ControlCharactersInOneLineFieldsAreRefusedNamingTheField) {
    StoreAccount();
    const std::string file = dir.writeFile("a.txt", "data").string();
    const std::string control = "に改行や制御文字は使えません。\n";
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--to", "x@example.jp", "--subject", "a\r\nBcc: evil@example.jp"}, "件名" + control},
        {{"--to", "a@example.jp\r\nBcc: x@evil.example"}, "宛先1のメールアドレス" + control},
        {{"--to", "x@example.jp", "--to", "Ta\nro <y@example.jp>"}, "宛先2の名前" + control},
        {{"--to", "x@example.jp", "--subject", "\x1B]0;title\x07"}, "件名" + control},
        {{"--to", "x@example.jp", "--message", "one\x07"}, "メッセージ" + control},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"send"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(file);
        const auto r = Run(args);
        EXPECT_EQ(r.status, 3) << c.message;
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_EQ(standin.authCount(), 0);

    // Line breaks and tabs in the message go out as they are.
    const auto sent = Run({"send", "--to", "x@example.jp", "--message", "a\r\nb\tc", file});
    EXPECT_EQ(sent.status, 4) << sent.err;  // the stored token is refused, after the checks
}

// The transfer window's rule: a total of exactly 524,288,000 bytes is taken, one byte more is
// not. The taken one goes as far as the authentication, which is refused, so no body is sent.
TEST_F(SendLimits, FilesMayReachTheTransferWindowsTotalButNotPassIt) {
    StoreAccount();
    const std::string small = dir.writeFile("small.txt", "x").string();
    const std::string exact = SparseFile("exact.bin", 524'288'000);
    const std::string half = SparseFile("half.bin", 262'144'000);

    const auto over = Run({"send", "--to", "x@example.jp", exact, small});
    EXPECT_EQ(over.status, 3) << over.err;
    EXPECT_EQ(over.err, LoadAppString(IDS_ERR_CANNOT_ADD) + "\n");
    EXPECT_EQ(standin.authCount(), 0);

    standin.setFault("autherror", "auth");
    for (const auto& files : {std::vector{exact}, std::vector{half, half}}) {
        std::vector<std::string> args{"send", "--to", "x@example.jp"};
        args.insert(args.end(), files.begin(), files.end());
        const int before = standin.authCount();
        const auto r = Run(args);
        EXPECT_EQ(r.status, 4) << r.err;
        EXPECT_EQ(standin.authCount(), before + 1);
    }
    EXPECT_TRUE(standin.requests().empty());
    EXPECT_NE(cli::HelpText().find("524,288,000 bytes"), std::string::npos);
}

// Something other than a file at the settings path (here a FIFO no one writes to) must not
// hold the command: it is neither read nor replaced.
TEST_F(SendLimits, SettingsPathThatIsAFifoDoesNotBlock) {
    std::filesystem::create_directories(settingsFile.parent_path());
    ASSERT_EQ(::mkfifo(settingsFile.c_str(), 0600), 0);
    const std::string file = dir.writeFile("a.txt", "data").string();
    EXPECT_TRUE(Run({"logout"}, 20s).status.has_value()) << "logout still runs";
    EXPECT_TRUE(std::filesystem::is_fifo(settingsFile));
    // Read as no account at all.
    const auto send = Run({"send", "--to", "x@example.jp", file}, 20s);
    EXPECT_EQ(send.status, 4) << send.err;
    EXPECT_TRUE(std::filesystem::is_fifo(settingsFile));
    EXPECT_EQ(standin.authCount(), 0);
}

// The message file is read only when it is a regular file, and no further than a message could
// need: an endless device or a named pipe is refused at once, a huge file as too long.
TEST_F(SendLimits, MessageFileIsReadOnlyAsFarAsAMessageNeeds) {
    StoreAccount();
    const std::string file = dir.writeFile("a.txt", "data").string();
    const auto fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.writeFile("huge.txt", std::string(5'000'000, 'm')).string();
    // Half-width katakana of three bytes each: the read stops inside one, which is dropped, so
    // the refusal says too long, not "not UTF-8".
    std::string kana;
    for (int i = 0; i < 1400; ++i) {
        kana += "ｱ";
    }
    const std::string cutKana = dir.writeFile("kana.txt", kana).string();
    const std::string tooLong =
        "メッセージが長すぎます。1024バイトまで入力できます(全角文字と改行は2バイトと数えます)。\n";
    const auto notReadable = [](const std::string& path) {
        return "メッセージのファイル「" + path +
               "」を読み込めません。通常のファイルではないか、読み込めません。\n";
    };
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {"/dev/zero", notReadable("/dev/zero")},
        {fifo.string(), notReadable(fifo.string())},
        {(dir / "missing.txt").string(), notReadable((dir / "missing.txt").string())},
        {huge, tooLong},
        {cutKana, tooLong},
    };
    for (const auto& c : cases) {
        const auto r = Run({"send", "--to", "x@example.jp", "--message-file", c.path, file});
        EXPECT_EQ(r.status, 3) << c.path << ": " << r.err;
        EXPECT_EQ(r.err, c.message);
    }
    EXPECT_EQ(standin.authCount(), 0);
}

// "--history notes" writes notes.txt as the finish window does, but never replaces a notes.txt
// that is there already: nobody named that file. The refusal comes before anything is sent.
TEST_F(SendLimits, HistoryNameThatGainsTxtNeverReplacesAFile) {
    StoreAccount();
    const std::string file = dir.writeFile("a.txt", "data").string();
    const auto existing = dir.writeFile("notes.txt", "my notes");
    const auto r =
        Run({"send", "--to", "x@example.jp", "--history", (dir / "notes").string(), file});
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_EQ(r.err, existing.string() +
                         " は既に存在するため、送信履歴の保存先にできません (.txt "
                         "を付けた名前のファイルは置き換えません)。\n");
    EXPECT_EQ(readFile(existing), "my notes");
    EXPECT_EQ(standin.authCount(), 0);
}

}  // namespace
