// Every fault ends the context cleanly: an exception with its code, no context left, and the
// same client posts again.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "http/client.h"
#include "tests/http/http_fixture.h"
#include "tests/support/closed_port.h"

using namespace Tavon;
using namespace httptest;

using testsupport::ClosedPort;

namespace {

// Fixture for fault tests. It catches the expected exception, drives a context step by step until
// it throws, and confirms afterwards that the same client can post again.
class Failure : public ServerTest {
protected:
    // Runs `action`, expects an httpclientexceptionA, and returns it.
    static httpclientexceptionA Caught(const std::function<void()>& action) {
        try {
            action();
        } catch (const httpclientexceptionA& e) {
            return e;
        }
        // Reaching here means action returned normally. The test is marked failed, and an
        // exception with code -1 and no message is returned so the caller's own checks still run
        // and fail.
        ADD_FAILURE() << "no exception";
        return httpclientexceptionA(nullptr, -1, 0);
    }

    // Steps until the context fails.
    static httpclientexceptionA StepUntilFailure(CHttpClientT& client, uint32_t nDesired) {
        return Caught([&] {
            // The 100000-step bound keeps a context that never fails from looping forever. If a
            // step returns a response, the lambda returns without throwing and Caught records the
            // failure.
            for (int i = 0; i < 100000; ++i) {
                if (client.ProceedContext(nDesired)) {
                    return;
                }
            }
        });
    }

    // The client holds no context and its map posts again to a healthy server.
    void ExpectUsableAfterwards(CHttpClientT& client) {
        // These two checks show that the failed context left nothing behind: CancelContext returns
        // false once no context is active.
        EXPECT_FALSE(client.IsContextActive());
        EXPECT_FALSE(client.CancelContext());
        // Options are reset so that an earlier close, silence or slow read does not affect the
        // retry. The request count is taken first so that waitForRequests waits for this new
        // request.
        server->setOptions({});
        const size_t before = server->requests().size();
        auto response = RunContext(client, server->url("/again"), 10240).response;
        ASSERT_TRUE(response);
        EXPECT_EQ(response->GetStatus(), 200u);
        ASSERT_TRUE(server->waitForRequests(before + 1, std::chrono::seconds(10)));
        EXPECT_TRUE(server->requests().back().complete);
    }

    // A client whose context has begun to send the file at `path` to the server.
    std::unique_ptr<CHttpClientT> SendingFile(const std::filesystem::path& path) {
        // BeginUploadContext only starts the context; the file's bytes go out in later
        // ProceedContext steps.
        auto client = NewClient();
        client->AddParam("upfiles[]", path.c_str(), ParamFile);
        client->BeginUploadContext(server->url("/").c_str(), kServiceFlags);
        return client;
    }
};

// While a context is active, AddParam and SetUseUtf8 throw with code 0 and the map keeps its
// single entry. After CancelContext, SetUseUtf8 returns false and AddParam succeeds, so the retry
// sends two parameters.
TEST_F(Failure, ParametersAndModeCannotChangeDuringAContext) {
    auto client = NewClient();
    client->AddParam("a", "1");
    client->BeginUploadContext(server->url("/").c_str(), kServiceFlags);
    auto e = Caught([&] { client->AddParam("b", "2"); });
    EXPECT_EQ(e.ErrorCode(), 0);
    EXPECT_STREQ(e.errmsg(),
                 "CHttpClientT::AddParam: It is not allowed to call this method if the POST "
                 "context is active.");
    e = Caught([&] { client->SetUseUtf8(true); });
    EXPECT_STREQ(e.errmsg(),
                 "CHttpClientT::SetUseUtf8: It is not allowed to call this method if the POST "
                 "context is active.");
    EXPECT_TRUE(client->IsContextActive());
    EXPECT_TRUE(client->CancelContext());
    EXPECT_EQ(client->Params().Count(), 1u);
    EXPECT_FALSE(client->SetUseUtf8(true));
    client->AddParam("b", "2");
    ExpectUsableAfterwards(*client);
    EXPECT_EQ(client->Params().Count(), 2u);
}

TEST_F(Failure, ProceedWithoutAContextIs104) {
    auto client = NewClient();
    const auto e = Caught([&] { client->ProceedContext(1024); });
    EXPECT_EQ(e.ErrorCode(), 104);
    EXPECT_STREQ(e.errmsg(), "The post context is not started yet.");
}

// A zero nDesired is refused, and the refusal also ends the context, which ExpectUsableAfterwards
// confirms.
TEST_F(Failure, ZeroDesiredBytesIsRefusedAndEndsTheContext) {
    auto client = NewClient();
    client->BeginUploadContext(server->url("/").c_str(), kServiceFlags);
    const auto e = Caught([&] { client->ProceedContext(0); });
    EXPECT_STREQ(e.errmsg(), "CHttpClientT::_ProceedUploadContext: nDesired can not be zero.");
    ExpectUsableAfterwards(*client);
}

struct BadUrl {
    std::string url;  // "{port}" stands for the server's port
    int32_t code;
};

class FailureBadUrl : public Failure, public ::testing::WithParamInterface<BadUrl> {};

TEST_P(FailureBadUrl, IsRefusedBeforeAnythingIsSent) {
    auto client = NewClient();
    client->AddParam("a", "1");
    std::string url = GetParam().url;
    // The server's port is known only at run time, so "{port}" is replaced before the URL is used.
    if (auto at = url.find("{port}"); at != std::string::npos) {
        url.replace(at, 6, std::to_string(server->port()));
    }
    const auto e = Caught([&] { client->BeginUploadContext(url.c_str(), kServiceFlags); });
    EXPECT_EQ(e.ErrorCode(), GetParam().code) << url;
    EXPECT_TRUE(server->requests().empty());
    ExpectUsableAfterwards(*client);
}

INSTANTIATE_TEST_SUITE_P(Table, FailureBadUrl,
                         ::testing::Values(BadUrl{"https://127.0.0.1:123456/x", 107},
                                           BadUrl{"https://127.0.0.1:44a/x", 107},
                                           BadUrl{"https://127.0.0.1:70000/x", 107},
                                           BadUrl{"https://127.0.0.1:-1/x", 107},
                                           BadUrl{"https:///x", 103}, BadUrl{"", 103}));

TEST_F(Failure, UntrustedCertificateFailsTheRequestHead) {
    // Trust only a different certificate than the one the server shows.
    const auto other = dir.path() / "other.pem";
    // An empty result from writeTestCertificate is taken as success.
    ASSERT_EQ(testsupport::writeTestCertificate(other, dir.path() / "other.key"), "");
    // The variable must be set before NewClient so the new client trusts only the other
    // certificate. It is reset to the server's CA file afterwards so the retry can connect.
    setenv("VELKARI_CA_FILE", other.c_str(), 1);
    auto client = NewClient();
    client->AddParam("a", "1");
    const auto e =
        Caught([&] { client->BeginUploadContext(server->url("/").c_str(), kServiceFlags); });
    EXPECT_EQ(e.ErrorCode(), 407);
    EXPECT_STREQ(e.errmsg(), "::HttpSendRequestEx failed.");
    EXPECT_NE(e.OsError(), 0u);
    EXPECT_TRUE(server->requests().empty());
    setenv("VELKARI_CA_FILE", server->caFile().c_str(), 1);
    ExpectUsableAfterwards(*client);
}

TEST_F(Failure, RefusedConnectionCarriesTheSystemError) {
    auto client = NewClient();
    // ClosedPort gives a port with no listener, so the connect fails with code 407 and
    // ECONNREFUSED as its OsError.
    const std::string url = "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
    const auto e = Caught([&] { client->BeginUploadContext(url.c_str(), kServiceFlags); });
    EXPECT_EQ(e.ErrorCode(), 407);
    EXPECT_EQ(e.OsError(), static_cast<uint32_t>(ECONNREFUSED));
    ExpectUsableAfterwards(*client);
}

TEST_F(Failure, ServerClosingMidBodyFailsAStep) {
    testsupport::TlsServer::Options options;
    // The server closes after 4096 bytes of an 8 MiB body. Either 408 or 409 is accepted, because
    // the step that notices the close can vary.
    options.closeAfterBodyBytes = 4096;
    server->setOptions(options);
    const std::string path = dir.writeFile("big.bin", std::string(8 << 20, 'z')).string();
    auto client = SendingFile(path);
    const auto e = StepUntilFailure(*client, 10240);
    EXPECT_TRUE(e.ErrorCode() == 408 || e.ErrorCode() == 409) << e.ErrorCode();
    EXPECT_NE(e.OsError(), 0u);
    ExpectUsableAfterwards(*client);
}

TEST_F(Failure, FileShrinkingBeforeItsPartIs105) {
    const auto path = dir.writeFile("f.bin", std::string(25000, 'a'));
    auto client = SendingFile(path);
    // The context is begun for 25000 bytes, so reading only 100 fails with 105. The file is
    // restored before the retry, which sends the same map again.
    std::filesystem::resize_file(path, 100);
    const auto e = StepUntilFailure(*client, 10240);
    EXPECT_EQ(e.ErrorCode(), 105);
    EXPECT_STREQ(e.errmsg(), "Couldn't read expected bytes from a file.");
    std::filesystem::resize_file(path, 25000);
    ExpectUsableAfterwards(*client);
}

TEST_F(Failure, FileShrinkingWhileItsBytesGoOutIs105) {
    const auto path = dir.writeFile("f.bin", std::string(25000, 'a'));
    auto client = SendingFile(path);
    // These two steps send the head and the first 10240-byte slice. Cutting the file to 15000
    // leaves it short of the 20480 bytes that two slices need, so a later read fails. The retry
    // then sends the 15000-byte file without fault.
    ASSERT_FALSE(client->ProceedContext(10240));  // head
    ASSERT_FALSE(client->ProceedContext(10240));  // first slice
    std::filesystem::resize_file(path, 15000);
    const auto e = StepUntilFailure(*client, 10240);
    EXPECT_EQ(e.ErrorCode(), 105);
    ExpectUsableAfterwards(*client);
}

TEST_F(Failure, FileGrowingWhileItIsSentFailsInsteadOfSendingPartOfIt) {
    for (bool beforeItsPart : {true, false}) {
        const auto path = dir.writeFile("g.bin", std::string(25000, 'a'));
        auto client = SendingFile(path);
        if (!beforeItsPart) {
            ASSERT_FALSE(client->ProceedContext(10240));
            ASSERT_FALSE(client->ProceedContext(10240));
        }
        // Ten bytes are appended to the 25000-byte file, either before its part or after two
        // steps. Both cases must fail with code 100 and "grew" in the message rather than send a
        // body of the announced length.
        std::ofstream(path, std::ios::app) << "more bytes";
        const auto e = StepUntilFailure(*client, 10240);
        EXPECT_EQ(e.ErrorCode(), 100);
        EXPECT_NE(std::string(e.errmsg()).find("grew"), std::string::npos) << e.errmsg();
        ExpectUsableAfterwards(*client);
        // The server never saw a complete body of the wrong length.
        for (const auto& r : server->requests()) {
            if (r.requestLine.find("/again") == std::string::npos) {
                EXPECT_FALSE(r.complete);
            }
        }
    }
}

TEST_F(Failure, BodiesOf4GiBOrMoreAreRefusedAsOverflow) {
    // Sparse files: nothing is written to the disk.
    const auto huge = dir.writeFile("huge.bin", "");
    // One file of 0x100000000 bytes, or two of 0x90000000 bytes that together make 0x120000000,
    // needs more than 32 bits. BeginUploadContext therefore throws 112 and nothing reaches the
    // server.
    std::filesystem::resize_file(huge, 0x100000000ull);
    const auto half = dir.writeFile("half.bin", "");
    std::filesystem::resize_file(half, 0x90000000ull);
    for (const std::vector<std::filesystem::path>& files :
         {std::vector<std::filesystem::path>{huge},
          std::vector<std::filesystem::path>{half, half}}) {
        auto client = NewClient();
        for (const auto& f : files) {
            client->AddParam("upfiles[]", f.c_str(), ParamFile);
        }
        const auto e =
            Caught([&] { client->BeginUploadContext(server->url("/").c_str(), kServiceFlags); });
        EXPECT_EQ(e.ErrorCode(), 112);
        EXPECT_FALSE(client->IsContextActive());
    }
    EXPECT_TRUE(server->requests().empty());
}

// No empty part ever stands in for a file: a file the context cannot read fails it at the start,
// naming the file, before anything is sent and without blocking on a FIFO.
TEST_F(Failure, FileThatCannotBeReadFailsTheContextBeforeAnythingIsSent) {
    const auto fifo = dir.path() / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto readable = dir.writeFile("first.txt", "fine");
    // Counts this process's open descriptors through /proc/self/fd. Equal counts before and after
    // show that the readable file opened first was closed again when the bad one failed.
    const auto openDescriptors = [] {
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    // A directory, a FIFO with no writer and a missing path must each fail in BeginUploadContext.
    // Each failure must carry FileCannotBeSent, that path, a nonzero OsError and the formatted
    // message.
    for (const std::filesystem::path& bad : {dir.path(), fifo, dir.path() / "missing"}) {
        auto client = NewClient();
        // The readable file comes first in the map and is open when the bad one fails.
        client->AddParam("upfiles[]", readable.c_str(), ParamFile);
        client->AddParam("upfiles[]", bad.c_str(), ParamFile);
        const auto before = openDescriptors();
        try {
            client->BeginUploadContext(server->url("/").c_str(), kServiceFlags);
            ADD_FAILURE() << bad << ": no exception";
        } catch (const httpfileexceptionA& e) {
            EXPECT_EQ(e.ErrorCode(), HttpError::FileCannotBeSent) << bad;
            EXPECT_EQ(e.FilePath(), bad.string());
            EXPECT_NE(e.OsError(), 0u) << bad;
            EXPECT_EQ(std::string(e.errmsg()),
                      "The file (\"" + bad.string() + "\") can not be opened or read for sending.");
        }
        EXPECT_FALSE(client->IsContextActive());
        EXPECT_EQ(openDescriptors(), before) << bad;
    }
    EXPECT_TRUE(server->requests().empty());
}

// The silent server takes the whole body but never answers. Once the server holds the request the
// other thread sets the flag, and the step waiting for the answer throws 409 with the platform's
// cancel error, which WasAborted recognizes.
TEST_F(Failure, AbortCheckEndsTheWaitForAnAnswerThatNeverComes) {
    testsupport::TlsServer::Options options;
    options.silent = true;
    server->setOptions(options);
    auto client = NewClient();
    std::atomic<bool> abort{false};
    client->SetAbortCheck([&] { return abort.load(); });
    client->AddParam("ma", "m@example.jp");
    client->BeginUploadContext(server->url("/").c_str(), kServiceFlags);
    std::thread canceller([&] {
        // The body is in; the server keeps the client waiting for the answer.
        if (server->waitForRequests(1, std::chrono::seconds(10))) {
            abort = true;
        }
    });
    const auto e = StepUntilFailure(*client, 1024);
    canceller.join();
    EXPECT_EQ(e.ErrorCode(), 409);
    EXPECT_EQ(e.OsError(), plat::kErrorOperationCancelled);
    EXPECT_TRUE(CHttpClientT::WasAborted(e));
    EXPECT_TRUE(server->requests().front().complete);
    // The abort check stays installed on the client, so the flag must be cleared before the retry.
    abort = false;
    ExpectUsableAfterwards(*client);
}

// The client is destroyed after the head step without a cancel. The connection must still close,
// so the server records an incomplete request.
TEST_F(Failure, DestroyingTheClientMidContextClosesEverything) {
    const auto path = dir.writeFile("f.bin", std::string(25000, 'a'));
    {
        auto client = SendingFile(path);
        ASSERT_FALSE(client->ProceedContext(10240));
    }
    ASSERT_TRUE(server->waitForRequests(1, std::chrono::seconds(10)));
    EXPECT_FALSE(server->requests()[0].complete);
}

}  // namespace
