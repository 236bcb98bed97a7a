/*
 * Shared helpers for the HTTP tests. A fixture starts a local TLS server for each test and points
 * VELKARI_CA_FILE at its certificate. A driver runs an upload context until its response,
 * recording the bytes each step sent. Builders produce the multipart text that tests compare with
 * what the server received.
 */
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "http/client.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tls_server.h"

namespace httptest {

inline constexpr uint32_t kServiceFlags = 0x84400F00;
inline const std::string kCrlf = "\r\n";

// The bytes a context wrote in each of its steps, and the response of the last one.
struct PostRun {
    std::vector<uint32_t> steps;
    std::unique_ptr<Tavon::CHttpResponseT> response;
};

// Reads ActualPostedByte before and after each ProceedContext, and the difference is that step's
// count. The step that returns the response is not recorded. The loop has no bound, and exceptions
// from BeginUploadContext or ProceedContext pass to the caller.
inline PostRun RunContext(Tavon::CHttpClientT& client, const std::string& url, uint32_t nDesired,
                          uint32_t flags = kServiceFlags) {
    PostRun run;
    client.BeginUploadContext(url.c_str(), flags);
    Tavon::CHttpPostStatT stat;
    for (;;) {
        client.QueryPostStat(stat);
        const uint32_t before = stat.ActualPostedByte();
        run.response = client.ProceedContext(nDesired);
        if (run.response) {
            return run;
        }
        client.QueryPostStat(stat);
        run.steps.push_back(stat.ActualPostedByte() - before);
    }
}

// The parts of a multipart body as the wire format defines them.
inline std::string TextPart(const std::string& b, const std::string& name,
                            const std::string& value) {
    // Each part begins with "--" and the boundary and ends with CRLF, so the next delimiter
    // follows directly.
    return "--" + b + kCrlf + "Content-Disposition: form-data; name=\"" + name + "\"" + kCrlf +
           kCrlf + value + kCrlf;
}

inline std::string FilePart(const std::string& b, const std::string& name, const std::string& path,
                            const std::string& mime, const std::string& bytes) {
    // cancel_test takes the length of FilePart with empty bytes minus 2, the final CRLF, to get
    // the part's length before its file bytes.
    return "--" + b + kCrlf + "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"" +
           path + "\"" + kCrlf + "Content-Type: " + mime + kCrlf + kCrlf + bytes + kCrlf;
}

inline std::string Closing(const std::string& b) {
    return "--" + b + "--" + kCrlf;
}

// A local HTTPS server whose certificate the transport trusts (VELKARI_CA_FILE).
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server = std::make_unique<testsupport::TlsServer>(dir.path());
        // The server is built first because its CA file path is needed here. TearDown unsets the
        // variable before the server is destroyed.
        setenv("VELKARI_CA_FILE", server->caFile().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("VELKARI_CA_FILE");
        server.reset();
    }

    std::unique_ptr<Tavon::CHttpClientT> NewClient() {
        auto client = std::make_unique<Tavon::CHttpClientT>();
        client->SetSessionParams("127.0.0.1 uploader Core.1.02");
        return client;
    }

    // Expects exactly one request. When there is none it returns a default ReceivedRequest, so the
    // caller's checks fail instead of reading an empty list.
    testsupport::ReceivedRequest OnlyRequest() const {
        auto requests = server->requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testsupport::ReceivedRequest() : requests.back();
    }

    // dir is declared before server, so it outlives the server built on its path.
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::TlsServer> server;
};

}  // namespace httptest
