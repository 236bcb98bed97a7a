/*
 * Checks a response obtained by running an upload context to its end: how ReadContent hands out
 * the body, that the status code and status text stay the same after the body is read, and that a
 * null buffer is refused with an exception.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "http/client.h"
#include "tests/http/http_fixture.h"

using namespace Tavon;
using namespace httptest;

namespace {

class Response : public ServerTest {};

TEST_F(Response, BodyComesInReadsOfAtMost10239Bytes) {
    const std::string body = testsupport::makeBytes(25000, 3);
    testsupport::TlsServer::Options options;
    options.responseBody = body;
    server->setOptions(options);
    auto client = NewClient();
    // The options set above make the server answer with the 25,000 generated bytes; the request
    // goes in steps of 1024.
    auto response = RunContext(*client, server->url("/api/log/uploader.php"), 1024).response;
    ASSERT_TRUE(response);

    std::array<uint8_t, 10240> buffer{};
    std::string received;
    int reads = 0;
    // A read returning 0 marks the end of the body. 25,000 bytes need at least three reads, since
    // two reads of 10,239 give only 20,478.
    for (;;) {
        const uint32_t n = response->ReadContent(buffer.data());
        if (n == 0) {
            break;
        }
        EXPECT_LE(n, 10239u);
        received.append(reinterpret_cast<const char*>(buffer.data()), n);
        ++reads;
    }
    EXPECT_GE(reads, 3);
    EXPECT_TRUE(received == body);
    // After the end, further reads keep returning 0.
    EXPECT_EQ(response->ReadContent(buffer.data()), 0u);
}

TEST_F(Response, StatusAndItsTextAreAskedOnceAndKept) {
    testsupport::TlsServer::Options options;
    options.status = 500;
    options.reason = "Internal Server Error";
    server->setOptions(options);
    auto client = NewClient();
    auto response = RunContext(*client, server->url("/api/post/"), 1024).response;
    ASSERT_TRUE(response);
    EXPECT_EQ(response->GetStatus(), 500u);
    const char* text = response->GetStatusText();
    EXPECT_STREQ(text, "Internal Server Error");
    // Reading the body does not change what was asked before.
    std::array<uint8_t, 10240> buffer{};
    while (response->ReadContent(buffer.data()) > 0) {
    }
    EXPECT_EQ(response->GetStatus(), 500u);
    // Pointers are compared here: the same text pointer comes back after the body was read.
    EXPECT_EQ(response->GetStatusText(), text);
}

TEST_F(Response, NullBufferIsRefused) {
    auto client = NewClient();
    auto response = RunContext(*client, server->url("/"), 1024).response;
    ASSERT_TRUE(response);
    try {
        response->ReadContent(nullptr);
        // Reached only if ReadContent returned instead of throwing.
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_STREQ(e.errmsg(), "CHttpResponseT::ReadContent: pbyBuff can not be NULL.");
    }
}

}  // namespace
