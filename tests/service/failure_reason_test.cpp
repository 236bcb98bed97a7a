// Why a request got no usable answer, over real failures: servers on loopback with certificates
// a client must refuse, a closed port, a proxy that is not there, error answers and servers that
// hang up, fall silent or drip their answer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "service/ServiceClient.h"
#include "service/answer.h"
#include "tests/support/closed_port.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace {

using namespace std::chrono_literals;
using Kind = CServiceClient::FailureReason::Kind;
using F = plat::InternetFailure;
using testsupport::TlsServer;

using testsupport::ClosedPort;

using testsupport::ScopedEnv;

// Where a case sends the request: a server (if any), the address, the trusted bundle, a proxy.
struct Scene {
    // Null when the case needs no listening server, as for the refused port.
    std::unique_ptr<TlsServer> server;
    std::string url;
    std::string caFile;
    // Empty unless the case routes the request through a proxy.
    std::optional<std::string> proxy;
};

// Starts a TLS server in folder with the given options and points the scene at it and at its own
// CA file. By default, the client therefore trusts the server it reaches.
Scene Serving(const std::filesystem::path& folder, TlsServer::Options options = {}) {
    Scene scene;
    scene.server = std::make_unique<TlsServer>(folder, std::move(options));
    scene.url = scene.server->url("");
    scene.caFile = scene.server->caFile().string();
    return scene;
}

struct Outcome {
    int status;
    CServiceClient::FailureReason reason;
    // Measured with steady_clock around the single Authenticate call; only the dripping test
    // checks it.
    std::chrono::milliseconds took;
};

Outcome Authenticate(const Scene& scene, std::chrono::milliseconds timeout) {
    ScopedEnv env;
    env.set("VELKARI_SERVICE_URL", scene.url);
    env.set("VELKARI_CA_FILE", scene.caFile);
    // Each proxy variable is first given no value, so a proxy in the environment the tests run in
    // cannot change where the request goes. Only a scene with a proxy sets https_proxy again.
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"}) {
        env.set(name, std::nullopt);
    }
    if (scene.proxy) {
        env.set("https_proxy", scene.proxy);
    }
    // The time-out given here is the receive time-out that the silent and dripping servers run
    // into.
    CServiceClient client(timeout);
    CServiceClient::RunState run;
    client.m_strMailAddr = "user@example.jp";
    client.m_strPassword = "secret";
    const auto start = std::chrono::steady_clock::now();
    const int status = client.Authenticate(run);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    return {status, run.failureReason, took};
}

TEST(FailureReason, EachFailureSaysWhatWentWrong) {
    testsupport::TempDir dir;
    struct Case {
        const char* name;
        std::function<Scene(const std::filesystem::path&)> scene;
        int status;
        Kind kind;
        // Defaults for cases that fail before any HTTP status arrives: no transport failure and
        // status 0.
        F transport = F::None;
        uint32_t httpStatus = 0;
        // Also right: a silent server runs out the progress timer and the answer's time-out
        // at the same moment.
        std::optional<F> orTransport{};
    };
    const Case cases[] = {
        {"untrusted certificate",
         [](const std::filesystem::path& d) {
             // The server keeps its own certificate while the client is told to trust a freshly
             // written one, other.pem, so the client refuses the server.
             Scene s = Serving(d);
             // Trust another certificate than the one the server shows.
             s.caFile = (d / "other.pem").string();
             EXPECT_EQ(testsupport::writeTestCertificate(s.caFile, d / "other.key"), "");
             return s;
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::CertificateUntrusted},
        {"certificate for another name",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             o.certificate.subjectAltNames = "DNS:elsewhere.example";
             return Serving(d, o);
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::CertificateNameMismatch},
        {"expired certificate",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             // Valid from two days before now until one day before now (-172800 to -86400
             // seconds), so the certificate has already expired at the handshake.
             o.certificate.validFromSeconds = -2 * 24 * 3600;
             o.certificate.validToSeconds = -24 * 3600;
             return Serving(d, o);
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::CertificateExpired},
        {"missing CA file",
         [](const std::filesystem::path& d) {
             Scene s = Serving(d);
             // A bundle path that exists nowhere, while the server itself is fine.
             s.caFile = (d / "no-such-bundle.pem").string();
             return s;
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::CaFileUnusable},
        {"refused port",
         [](const std::filesystem::path&) {
             Scene s;
             // No server and no CA file: the connection is refused before TLS begins.
             s.url = "https://127.0.0.1:" + std::to_string(ClosedPort());
             return s;
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::ConnectionRefused},
        {"proxy not listening",
         [](const std::filesystem::path& d) {
             Scene s = Serving(d);
             // The server is up, but the proxy address is a closed port, so the failure belongs to
             // the proxy.
             s.proxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
             return s;
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::ProxyUnreachable},
        {"HTTP 500",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             o.status = 500;
             o.reason = "Internal Server Error";
             return Serving(d, o);
         },
         CServiceClient::CS_SERVER_ERROR, Kind::HttpStatus, F::None, 500},
        {"dropped connection",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             // The server hangs up after 10 bytes of the body.
             o.closeAfterBodyBytes = 10;
             return Serving(d, o);
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::ConnectionCut},
        {"answer over the cap",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             // Eight bytes of prefix plus kMaxAnswerBytes bytes put the body 8 bytes over the cap.
             // No transport failure is expected.
             o.responseBody = "resp:ok;" + std::string(service_answer::kMaxAnswerBytes, 'x');
             return Serving(d, o);
         },
         CServiceClient::CS_COMM_ERROR, Kind::AnswerTooLarge},
        {"answer without a verdict",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             // A 200 whose body carries no resp: verdict gives CS_NONE rather than a communication
             // error.
             o.responseBody = "<html>maintenance</html>";
             return Serving(d, o);
         },
         CServiceClient::CS_NONE, Kind::AnswerUnknown},
        {"silent server",
         [](const std::filesystem::path& d) {
             TlsServer::Options o;
             o.silent = true;
             return Serving(d, o);
         },
         CServiceClient::CS_COMM_ERROR, Kind::Transport, F::ReceiveTimedOut, 0, F::AnswerTimedOut},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case builds its server in a numbered folder of its own, so the certificate and key
        // files of one case never meet another's.
        const auto folder = dir / std::to_string(++n);
        std::filesystem::create_directories(folder);
        const Scene scene = c.scene(folder);
        // Every case uses the same 1.5 s time-out, which bounds how long the silent server's case
        // lasts.
        const Outcome out = Authenticate(scene, 1500ms);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.reason.kind, c.kind);
        // The transport check is skipped only when the outcome equals orTransport. For cases
        // without one, any transport differs from the empty optional, so the check always runs;
        // the silent server passes with either ReceiveTimedOut or AnswerTimedOut.
        if (out.reason.transport != c.orTransport) {
            EXPECT_EQ(out.reason.transport, c.transport) << out.reason.text;
        }
        // This is 0 for every case except HTTP 500.
        EXPECT_EQ(out.reason.httpStatus, c.httpStatus);
        if (c.kind == Kind::Transport) {
            EXPECT_FALSE(out.reason.text.empty());  // the transport's own words, for "other"
        }
    }
    // And a server with nothing wrong answers, with no reason left over.
    std::filesystem::create_directories(dir / "ok");
    TlsServer::Options accepting;
    accepting.responseBody = "resp:ok;token:0123456789abcdef";
    const Outcome ok = Authenticate(Serving(dir / "ok", accepting), 1500ms);
    EXPECT_EQ(ok.status, CServiceClient::CS_AUTH_OK);
    // Equal to a default-constructed reason, so nothing from a failure is reported.
    EXPECT_EQ(ok.reason, CServiceClient::FailureReason{});
}

// The reason phrase of the status line is kept as the text, next to the numeric status.
TEST(FailureReason, HttpStatusKeepsTheStatusText) {
    testsupport::TempDir dir;
    TlsServer::Options o;
    o.status = 503;
    o.reason = "Service Unavailable";
    const Outcome out = Authenticate(Serving(dir.path(), o), 1500ms);
    EXPECT_EQ(out.reason.kind, Kind::HttpStatus);
    EXPECT_EQ(out.reason.httpStatus, 503u);
    EXPECT_EQ(out.reason.text, "Service Unavailable");
}

// A server that sends a byte now and then, each well within the receive time-out, cannot hold
// the answer longer than that time-out in all: not while the head trickles in, nor the body.
TEST(FailureReason, DrippingAnswerEndsAtTheReceiveTimeOut) {
    testsupport::TempDir dir;
    constexpr auto kTimeout = 800ms;
    // Runs once with head and body dripping and once with the body alone, each in its own folder.
    for (const bool bodyOnly : {false, true}) {
        SCOPED_TRACE(bodyOnly ? "body drips" : "head and body drip");
        // Each byte comes 100 ms after the last, well inside the 800 ms time-out, so no single
        // wait runs it out; only a limit on the whole answer can end it.
        TlsServer::Options o;
        o.dripInterval = 100ms;  // 40 s for this answer
        o.dripBodyOnly = bodyOnly;
        o.responseBody = "resp:ok;" + std::string(400, 'x');
        const auto folder = dir / (bodyOnly ? "body" : "all");
        std::filesystem::create_directories(folder);
        const Outcome out = Authenticate(Serving(folder, o), kTimeout);
        EXPECT_EQ(out.status, CServiceClient::CS_COMM_ERROR);
        EXPECT_EQ(out.reason.transport, F::AnswerTimedOut) << out.reason.text;
        // At least the full time-out and less than 2 s past it: between 800 ms and 2.8 s, far
        // below the time the whole answer would take.
        EXPECT_GE(out.took, kTimeout);
        EXPECT_LT(out.took, kTimeout + 2s);
    }
}

}  // namespace
