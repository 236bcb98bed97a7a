// A cancel mid-body takes effect within one slice plus the transport's buffer, and the server
// never sees the end of the body.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "http/client.h"
#include "tests/http/http_fixture.h"
#include "tests/support/wait_until.h"

using namespace Tavon;
using namespace httptest;

namespace {

constexpr uint32_t kSlice = 10240;
constexpr uint64_t kTransportBuffer = 64 * 1024;

class Cancel : public ServerTest {};

TEST_F(Cancel, MidBodyStopsWithinOneSliceAndTheBufferAndNeverSendsTheEnd) {
    // The server takes the body slowly, so the client's buffers on the way fill up and the
    // cancel may find the worker waiting inside a write.
    testsupport::TlsServer::Options options;
    options.readPause = std::chrono::milliseconds(2);
    server->setOptions(options);
    const std::string path = dir.writeFile("big.bin", testsupport::makeBytes(24 << 20, 5)).string();
    auto client = NewClient();
    std::atomic<bool> cancel{false};
    client->SetAbortCheck([&] { return cancel.load(); });
    client->AddParam("upfiles[]", path.c_str(), ParamFile);
    client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
    const std::string b = client->Boundary();
    const auto head =
        FilePart(b, "upfiles[]", "big.bin", "application/octet-stream", "").size() - 2;

    // Steps as the service does: the cancel is looked at before each step, and a write that
    // waits on the network gives up once the abort check says so.
    std::atomic<uint64_t> posted{0};
    std::atomic<bool> stopped{false};
    bool aborted = false;
    bool responded = false;
    std::thread worker([&] {
        CHttpPostStatT stat;
        try {
            while (!cancel.load()) {
                const bool response = client->ProceedContext(kSlice) != nullptr;
                client->QueryPostStat(stat);
                posted = stat.PostedByte();
                if (response) {
                    responded = true;
                    break;
                }
            }
        } catch (const httpclientexceptionA& e) {
            aborted = CHttpClientT::WasAborted(e);
        }
        client->CancelContext();
        stopped = true;
    });

    EXPECT_TRUE(testsupport::WaitUntil([&] { return server->bodyBytesSoFar() >= 1 << 20; }));
    cancel = true;
    const uint64_t postedAtCancel = posted.load();
    EXPECT_TRUE(testsupport::WaitUntil([&] { return stopped.load(); }, std::chrono::seconds(10)));
    worker.join();
    EXPECT_FALSE(responded);

    ASSERT_TRUE(server->waitForRequests(1, std::chrono::seconds(30)));
    const auto request = server->requests().front();
    EXPECT_FALSE(request.complete);
    ASSERT_GE(request.bodyLength, head);
    const uint64_t fileBytesAtServer = request.bodyLength - head;
    EXPECT_LE(fileBytesAtServer, postedAtCancel + kSlice + kTransportBuffer)
        << "posted " << postedAtCancel << (aborted ? ", aborted in a write" : "");
    EXPECT_EQ(request.body.find(Closing(b)), std::string::npos);
}

}  // namespace
