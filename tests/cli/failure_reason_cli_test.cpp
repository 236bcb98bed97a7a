// velkari-upload says why it could not reach the service: message 303, then the reason on the
// next line, for sign-in and for sending, against real servers on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/settings.h"
#include "res/strings.h"
#include "tests/cli/upload_command.h"
#include "tests/support/closed_port.h"
#include "tests/support/process.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using namespace std::chrono_literals;
using testsupport::TlsServer;

using clitest::kMail;

using testsupport::ClosedPort;

// The shared command-line fixture, pointed at another server when a case needs one.
class CliFailureReason : public clitest::UploadCommandTest {
protected:
    clitest::Result RunAgainst(const std::vector<std::string>& args, const std::string& url,
                               const std::string& caFile, const std::string& input = "") {
        return Run(args, input, {{"VELKARI_SERVICE_URL", url}, {"VELKARI_CA_FILE", caFile}});
    }

    // What the tool prints for a failure to reach the service, reason included.
    static std::string Report(const std::string& reason) {
        // This is the whole of the expected stderr, since the login cases compare r.err for
        // equality: any extra line fails them.
        return LoadAppString(IDS_ERR_CANNOT_CONNECT) + "\n" + reason + "\n";
    }
};

// Each case builds a scene, then derives the expected reason from that same scene. Sign-in must
// then exit 6 and print only the message and that reason.
TEST_F(CliFailureReason, LoginPrintsTheReasonUnderTheMessage) {
    struct Scene {
        std::unique_ptr<TlsServer> server;
        std::string url;
        std::string caFile;
    };
    // Starts a TlsServer in the case's own folder and takes its URL and CA file from it. A case
    // then overwrites one of these to break exactly one thing.
    const auto serving = [](const std::filesystem::path& folder, TlsServer::Options o) {
        Scene s;
        s.server = std::make_unique<TlsServer>(folder, std::move(o));
        s.url = s.server->url("");
        s.caFile = s.server->caFile().string();
        return s;
    };
    // The port is taken once and captured by reference in both lambdas of the refused case, so the
    // URL and the expected reason name the same port.
    const uint16_t closed = ClosedPort();
    const struct {
        const char* name;
        std::function<Scene(const std::filesystem::path&)> scene;
        std::function<std::string(const Scene&)> reason;
    } cases[] = {
        {"untrusted certificate",
         [&](const std::filesystem::path& d) {
             Scene s = serving(d, {});
             // The trusted bundle becomes a newly written certificate that did not sign the
             // server's. An empty string back is taken as success.
             s.caFile = (d / "other.pem").string();
             EXPECT_EQ(testsupport::writeTestCertificate(s.caFile, d / "other.key"), "");
             return s;
         },
         [](const Scene&) { return std::string("サーバーの証明書が信頼されていません。"); }},
        {"certificate for another name",
         [&](const std::filesystem::path& d) {
             TlsServer::Options o;
             o.certificate.subjectAltNames = "DNS:elsewhere.example";
             return serving(d, o);
         },
         [](const Scene&) {
             return std::string("サーバーの証明書が接続先 127.0.0.1 のものではありません。");
         }},
        {"missing CA file",
         [&](const std::filesystem::path& d) {
             Scene s = serving(d, {});
             // This path in the folder is never written, and the reason quotes it as given.
             s.caFile = (d / "no-such-bundle.pem").string();
             return s;
         },
         [](const Scene& s) {
             return "信頼する証明書のファイル " + s.caFile + " が見つからないか、読み込めません。";
         }},
        {"refused port",
         [&](const std::filesystem::path& d) {
             Scene s = serving(d, {});
             // The server still runs, but the URL sends the tool to the closed port instead.
             s.url = "https://127.0.0.1:" + std::to_string(closed);
             return s;
         },
         [&](const Scene&) {
             return "127.0.0.1:" + std::to_string(closed) + " への接続が拒否されました。";
         }},
        {"HTTP 500",
         [&](const std::filesystem::path& d) {
             TlsServer::Options o;
             // Both the status and its reason phrase are expected in the printed reason.
             o.status = 500;
             o.reason = "Internal Server Error";
             return serving(d, o);
         },
         [](const Scene&) {
             return std::string("サーバーがエラーを返しました (HTTP 500 Internal Server Error)。");
         }},
        {"dropped connection",
         [&](const std::filesystem::path& d) {
             TlsServer::Options o;
             // The server closes the connection after 10 body bytes.
             o.closeAfterBodyBytes = 10;
             return serving(d, o);
         },
         [](const Scene&) { return std::string("通信が途中で切断されました。"); }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter gives each case a fresh folder (server1, server2, and so on), so
        // certificates and keys from one case never meet another.
        const auto folder = dir / ("server" + std::to_string(++n));
        std::filesystem::create_directories(folder);
        // The scene, and with it the server, lives until the end of the iteration, so it is still
        // serving while the command runs.
        const Scene scene = c.scene(folder);
        const auto r =
            RunAgainst({"login", kMail, "--password-stdin"}, scene.url, scene.caFile, "secret\n");
        EXPECT_EQ(r.status, 6);
        EXPECT_EQ(r.err, Report(c.reason(scene)));
    }
}

TEST_F(CliFailureReason, SendPrintsTheReasonUnderTheMessage) {
    ASSERT_TRUE(settings.StoreAccount(kMail, standin.login(kMail, clitest::kPassword)));
    const std::string file = dir.writeFile("a.txt", "hello").string();
    standin.setFault("500", "post");
    const auto r = Run({"send", "--to", "x@y", file});
    // The body was delivered before the error: the lost answer's message, with the reason.
    EXPECT_EQ(r.status, 10);
    const std::string expected =
        LoadAppString(IDS_WARN_ANSWER_LOST) +
        "\nサーバーがエラーを返しました (HTTP 500 Internal Server Error)。\n";
    // The message is searched for rather than compared whole, so other output around it does not
    // matter.
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
}

// Every way an answer can be lost after the whole body went out is told as such, with exit 10
// and every source kept; a connection cut before the last byte stays 303 with exit 6.
TEST_F(CliFailureReason, AnAnswerLostAfterTheBodyIsNotCannotConnect) {
    ASSERT_TRUE(settings.StoreAccount(kMail, standin.login(kMail, clitest::kPassword)));
    const struct {
        const char* fault;
        size_t bytes;
        int status;
        uint16_t message;
    } cases[] = {
        {"500", 5, 10, IDS_WARN_ANSWER_LOST},
        {"garbage", 5, 10, IDS_WARN_ANSWER_LOST},
        {"drop", 5, 10, IDS_WARN_ANSWER_LOST},            // cut after the small body was read
        {"drop", 16'000'000, 6, IDS_ERR_CANNOT_CONNECT},  // cut halfway through the body
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + " " + std::to_string(c.bytes));
        // The same name is rewritten on each pass. This works because --remove-after must leave
        // the file in place in every outcome. A 5-byte body is read whole before the fault, while
        // 16 MB is cut partway through.
        const auto file = dir.writeFile("f.bin", std::string(c.bytes, 'x'));
        standin.setFault(c.fault, "post");
        const auto r = Run({"send", "--to", "x@y", "--remove-after", file.string()});
        standin.setFault("", "any");
        EXPECT_EQ(r.status, c.status) << r.err;
        // rfind at position 0 checks that stderr begins with the expected message.
        EXPECT_EQ(r.err.rfind(LoadAppString(c.message), 0), 0u) << r.err;
        EXPECT_TRUE(std::filesystem::exists(file));
    }
}

}  // namespace
