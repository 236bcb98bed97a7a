// Fault switches, strict body length, stopping and confinement of the stand-in, over real TLS.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <thread>

#include "tests/standin/client.h"
#include "tests/standin/raw_tls.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

using namespace standintest;
using testsupport::Standin;

namespace {

const std::string kMail = "user@example.jp";
const std::string kPassword = "secret";

httplib::MultipartFormDataItems authForm() {
    return {text("ma", kMail), text("pw", kPassword)};
}

httplib::MultipartFormDataItems transferForm(const std::string& token, const std::string& bytes) {
    return {text("address[]", "bob@example.jp"),
            text("axstoken", token),
            text("ma", kMail),
            text("message", "m"),
            text("receiver[]", "Bob"),
            text("subject", "s"),
            file("upfiles[]", bytes, "/tmp/a.bin")};
}

// An answer counts as success only when it starts with resp:ok;. HTTP errors, which post turns
// into "status" text, never pass.
bool isOk(const std::string& answer) {
    return answer.rfind("resp:ok;", 0) == 0;
}

// Signs in while `endpoint` stalls and returns the answer to come, once the stand-in holds it.
std::future<std::string> stalledSignIn(Standin& standin, const std::string& endpoint) {
    // The stall switch is set before sending. The wait for the "stalling" log line makes sure the
    // returned future is known to be held, not just slow.
    standin.setFault("stall", endpoint);
    auto answer = std::async(std::launch::async,
                             [&standin] { return post(standin, "/api/userauth/", authForm()); });
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return standin.errorLog().find("stalling") != std::string::npos; }));
    return answer;
}

// A multipart body with one text part, as the uploader frames it.
std::string authBody() {
    // Uses CRLF framing with the boundary XyZ that head announces. The raw tests derive
    // Content-Length from the size of this body.
    return "--XyZ\r\nContent-Disposition: form-data; name=\"ma\"\r\n\r\n" + kMail +
           "\r\n--XyZ\r\nContent-Disposition: form-data; name=\"pw\"\r\n\r\n" + kPassword +
           "\r\n--XyZ--\r\n";
}

std::string head(size_t contentLength) {
    return "POST /api/userauth/ HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Connection: close\r\nContent-Type: multipart/form-data; boundary=XyZ\r\n"
           "Content-Length: " +
           std::to_string(contentLength) + "\r\n\r\n";
}

}  // namespace

TEST(StandinFaults, AnswerFaultsHitTheirEndpointOnly) {
    Standin standin;
    const std::string token = standin.login(kMail, kPassword);
    struct Case {
        const char* fault;
        const char* expectedStart;
    };
    const Case cases[] = {
        {"500", "status 500"},
        {"garbage", ""},
        {"autherror", "resp:autherror"},
        {"storefail", "resp:storefail"},
    };
    for (const auto& c : cases) {
        // Only the post endpoint gets the switch; the sign-in after each case shows that auth is
        // untouched.
        standin.setFault(c.fault, "post");
        const std::string answer = post(standin, "/api/post/", transferForm(token, "abc"));
        EXPECT_EQ(answer.rfind(c.expectedStart, 0), 0u) << c.fault << ": " << answer;
        EXPECT_EQ(answer.find("resp:ok"), std::string::npos) << c.fault << ": " << answer;
        // For garbage, expectedStart is empty. The answer must instead be non-empty and contain no
        // resp: field at all.
        if (std::string(c.fault) == "garbage") {
            EXPECT_EQ(answer.find("resp:"), std::string::npos) << answer;
            EXPECT_FALSE(answer.empty());
        }
        EXPECT_TRUE(isOk(post(standin, "/api/userauth/", authForm()))) << c.fault;
    }
    // No transfer sent while a switch was set has been recorded.
    EXPECT_TRUE(standin.requests().empty());
    // An empty name clears the switch.
    standin.setFault("");
    EXPECT_TRUE(isOk(post(standin, "/api/post/", transferForm(token, "abc"))));
    // A switch for "any" reaches every endpoint.
    standin.setFault("500", "any");
    EXPECT_EQ(post(standin, "/api/userauth/", authForm()).rfind("status 500", 0), 0u);
}

TEST(StandinFaults, FaultGivenAtStartHoldsUntilCleared) {
    Standin::Options options;
    // The name@endpoint form sets the switch through the start options.
    options.fault = "autherror@auth";
    Standin standin(options);
    EXPECT_EQ(post(standin, "/api/userauth/", authForm()), "resp:autherror");
    standin.setFault("", "auth");
    EXPECT_TRUE(isOk(post(standin, "/api/userauth/", authForm())));
}

TEST(StandinFaults, DropCutsTheConnectionMidBody) {
    Standin standin;
    const std::string token = standin.login(kMail, kPassword);
    // Four million bytes make the body long enough for the drop to happen while it is still being
    // received.
    const std::string bytes = testsupport::makeBytes(4'000'000, 3);
    standin.setFault("drop", "post");
    EXPECT_EQ(post(standin, "/api/post/", transferForm(token, bytes)), "no answer");
    EXPECT_NE(standin.errorLog().find("dropped the connection of /api/post/"), std::string::npos)
        << standin.errorLog();
    EXPECT_TRUE(standin.requests().empty());
    // The partial upload leaves nothing in incoming.
    EXPECT_TRUE(std::filesystem::is_empty(standin.dataDir() / "incoming"));
    // The service itself goes on.
    standin.setFault("");
    EXPECT_TRUE(isOk(post(standin, "/api/post/", transferForm(token, bytes))));
}

TEST(StandinFaults, StallHoldsTheAnswerUntilCleared) {
    Standin standin;
    auto answer = stalledSignIn(standin, "auth");
    // authCount already includes the request being held.
    EXPECT_EQ(standin.authCount(), 1);  // counted while it is held
    // A zero wait shows the answer is still pending.
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    standin.setFault("");
    EXPECT_TRUE(isOk(answer.get()));
}

TEST(StandinFaults, SigtermEndsAStalledServiceCleanly) {
    Standin standin;
    auto answer = stalledSignIn(standin, "any");
    standin.stop();  // SIGTERM, then SIGKILL past its deadline
    // Exit status 0 shows that the service ended on SIGTERM without needing the SIGKILL.
    EXPECT_EQ(standin.exitStatus(), 0) << standin.errorLog();
    // The held client loses its connection, so post returns "no answer".
    EXPECT_EQ(answer.get(), "no answer");
    EXPECT_NE(standin.errorLog().find("stopped"), std::string::npos);
}

TEST(StandinStrictness, BodyLengthMustMatchContentLength) {
    Standin standin;
    const std::string body = authBody();
    {
        // Announced longer than sent: the body ends early.
        RawTls tls(standin.port(), standin.caFile());
        // Content-Length is 100 bytes more than the body. endStream closes the sending side, so
        // the server sees the body end early instead of waiting for more.
        tls.send(head(body.size() + 100) + body);
        tls.endStream();
        const std::string reply = tls.readAll();
        EXPECT_EQ(reply.find("resp:ok"), std::string::npos) << reply;
    }
    {
        // Announced shorter than sent: the closing delimiter falls outside.
        RawTls tls(standin.port(), standin.caFile());
        // The last four bytes, "--\r\n", fall outside the announced length. The counted body
        // therefore ends at "--XyZ" without the closing "--", and the server must answer 400.
        tls.send(head(body.size() - 4) + body);
        const std::string reply = tls.readAll();
        EXPECT_EQ(reply.rfind("HTTP/1.1 400", 0), 0u) << reply;
        EXPECT_EQ(reply.find("resp:ok"), std::string::npos) << reply;
    }
    {
        // The same body with the right length is taken.
        RawTls tls(standin.port(), standin.caFile());
        tls.send(head(body.size()) + body);
        const std::string reply = tls.readAll();
        EXPECT_NE(reply.find("resp:ok;token:"), std::string::npos) << reply;
    }
    const std::string log = standin.errorLog();
    // Both refusals are logged with their own announced length, which tells the two entries apart.
    EXPECT_NE(log.find("refused POST /api/userauth/: body shorter than its Content-Length of " +
                       std::to_string(body.size() + 100)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("refused POST /api/userauth/: body shorter than its Content-Length of " +
                       std::to_string(body.size() - 4)),
              std::string::npos)
        << log;
}

TEST(StandinConfinement, WritesNothingOutsideItsDataFolder) {
    testsupport::TempDir tmp;
    // TMPDIR points at an empty folder, so any temporary file the Standin creates outside its data
    // folder would show up there. The old value is put back at the end, or the variable is removed
    // if it was unset.
    const char* oldTmp = getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    setenv("TMPDIR", tmp.path().c_str(), 1);
    {
        Standin standin;
        const std::string token = standin.login(kMail, kPassword);
        // A file name that tries to climb out of the data folder.
        EXPECT_TRUE(isOk(
            post(standin, "/api/post/",
                 {text("address[]", "b@example.jp"), text("axstoken", token), text("ma", kMail),
                  text("message", ""), text("receiver[]", "B"), text("subject", ""),
                  file("upfiles[]", "x", "../../../../../../tmp/escape.bin")})));
        standin.setFault("drop", "myfolder");
        // An incomplete form cut off by the drop switch checks that a dropped myfolder request
        // leaves no files either.
        post(standin, "/api/myfolder/post.php", {text("ma", kMail)});
        standin.stop();
        std::set<std::string> top;
        // After stop, the folder holding the data folder may contain only the data folder and the
        // two captured output files.
        for (const auto& entry :
             std::filesystem::directory_iterator(standin.dataDir().parent_path())) {
            top.insert(entry.path().filename().string());
        }
        EXPECT_EQ(top, (std::set<std::string>{"data", "stderr.txt", "stdout.txt"}));
        // The CA file must also lie inside the data folder.
        EXPECT_EQ(standin.caFile().rfind(standin.dataDir().string() + "/", 0), 0u);
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    // The climbing name did not create a file at its literal target.
    EXPECT_FALSE(std::filesystem::exists("/tmp/escape.bin"));
    if (oldTmp) {
        setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}
