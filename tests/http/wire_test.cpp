// What the client puts on the wire, compared byte for byte with what a local TLS server read.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "http/client.h"
#include "tests/http/http_fixture.h"

using namespace Tavon;
using namespace httptest;

namespace {

class Wire : public ServerTest {};

TEST_F(Wire, EmptyMapIsOneStepOf51BytesThenTheResponse) {
    auto client = NewClient();
    const PostRun run = RunContext(*client, server->url("/api/userauth/"), 1024);
    // With nothing to post, one step of 1024 carries the whole body: a CRLF and the 49-byte
    // closing delimiter.
    EXPECT_EQ(run.steps, (std::vector<uint32_t>{51}));
    ASSERT_TRUE(run.response);
    EXPECT_EQ(run.response->GetStatus(), 200u);

    const auto request = OnlyRequest();
    const std::string b = client->Boundary();
    // The boundary is 10 + 32 + 1 = 43 characters. The closing delimiter (two dashes, the
    // boundary, two dashes, CRLF) is therefore 2 + 43 + 2 + 2 = 49 bytes.
    EXPECT_TRUE(std::regex_match(b, std::regex("----PELIN-[0-9a-f]{32}-")));
    EXPECT_EQ(request.body, kCrlf + Closing(b));
    EXPECT_EQ(request.body.size(), 51u);
    EXPECT_EQ(request.requestLine, "POST /api/userauth/ HTTP/1.1");
    EXPECT_EQ(request.header("Content-Type"), "multipart/form-data; boundary=" + b);
    EXPECT_EQ(request.header("Cache-Control"), "no-cache");
    EXPECT_EQ(request.header("User-Agent"), "127.0.0.1 uploader Core.1.02");
    // The length is known up front, so the body goes with Content-Length, without chunked encoding
    // or an Expect header.
    EXPECT_EQ(request.header("Content-Length"), "51");
    // Host carries the port as well as the address.
    EXPECT_EQ(request.header("Host"), "127.0.0.1:" + std::to_string(server->port()));
    EXPECT_EQ(request.headerCount("Expect"), 0u);
    EXPECT_EQ(request.headerCount("Transfer-Encoding"), 0u);
    EXPECT_EQ(request.headerCount("Content-Type"), 1u);
}

TEST_F(Wire, SingleTextParameterIs153BytesInFourSteps) {
    auto client = NewClient();
    client->AddParam("subject", "Hello");
    const PostRun run = RunContext(*client, server->url("/api/userauth/"), 1024);
    ASSERT_TRUE(run.response);
    // Head, value with its CRLF, closing delimiter; the fourth step returns the response.
    EXPECT_EQ(run.steps, (std::vector<uint32_t>{97, 7, 49}));
    const auto request = OnlyRequest();
    const std::string b = client->Boundary();
    EXPECT_EQ(request.body, TextPart(b, "subject", "Hello") + Closing(b));
    EXPECT_EQ(request.body.size(), 153u);
    EXPECT_EQ(request.header("Content-Length"), "153");
}

TEST_F(Wire, FileGoesInSlicesOfDesiredSizeWithTheCrlfInTheLast) {
    // 130,000 bytes cross the 57,344-byte read buffer twice; a slice still goes out whole.
    for (uint32_t size : {25000u, 130000u}) {
        const std::string bytes = testsupport::makeBytes(size, 7);
        const std::string path = dir.writeFile("data.bin", bytes).string();
        auto client = NewClient();
        client->AddParam("upfiles[]", path.c_str(), ParamFile);
        const PostRun run = RunContext(*client, server->url("/api/post/"), 10240);
        ASSERT_TRUE(run.response);

        const auto request = server->requests().back();
        const std::string b = client->Boundary();
        const std::string mime = "application/octet-stream";
        // FilePart with empty content is the head plus the part's ending CRLF, so taking off 2
        // bytes leaves the size of the head step.
        const auto head =
            static_cast<uint32_t>(FilePart(b, "upfiles[]", "data.bin", mime, "").size() - 2);
        const std::string expected = FilePart(b, "upfiles[]", "data.bin", mime, bytes) + Closing(b);
        EXPECT_TRUE(request.body == expected);
        EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));

        // Steps: the head, slices of 10,240 (the last one shorter, with its CRLF), the closing
        // delimiter.
        std::vector<uint32_t> steps{head};
        // For 25,000 bytes this gives 10,240, 10,240 and 4,520, and the last becomes 4,522 with
        // its CRLF. For 130,000 it gives twelve full slices, then 7,120 + 2.
        for (uint32_t left = size; left > 0; left -= std::min(left, 10240u)) {
            steps.push_back(std::min(left, 10240u));
        }
        steps.back() += 2;
        steps.push_back(49);
        EXPECT_EQ(run.steps, steps) << size;

        // The transport gathers the steps into TLS records of up to 16 KiB: each 64 KiB it
        // hands on is four full records, so only the last record of a hand-over is shorter.
        uint64_t carried = 0;
        size_t shortRecords = 0;
        for (uint32_t record : request.bodyRecords) {
            EXPECT_LE(record, 16384u) << size;
            carried += record;
            shortRecords += record < 16384u ? 1 : 0;
        }
        EXPECT_EQ(carried, expected.size()) << size;
        // The ceiling of the body size over 64 KiB, which allows at most one short record per
        // hand-over.
        EXPECT_LE(shortRecords, (expected.size() + 65535) / 65536) << size;
        // Fewer records than steps shows that steps are gathered, not sent as one record each.
        EXPECT_LT(request.bodyRecords.size(), steps.size()) << size;
    }
}

TEST_F(Wire, PartsFollowTheMapOrderAndRepeatedNamesTheirInsertionOrder) {
    auto client = NewClient();
    // A null file path still yields a file part, with an empty file name and no content.
    client->AddParam("upfiles[]", nullptr, ParamFile);
    client->AddParam("ma", "m@example.jp");
    client->AddParam("receiver[]", "Ann");
    client->AddParam("Subject", "s");
    client->AddParam("receiver[]", "");
    client->AddParam("address[]", "a@example.jp");
    client->AddParam("receiver[]", nullptr);
    const PostRun run = RunContext(*client, server->url("/api/post/"), 1024);
    ASSERT_TRUE(run.response);
    // Head and value for each of the four non-empty values; an empty or null value goes out
    // with its head in one step; then the closing delimiter.
    EXPECT_EQ(run.steps.size(), 4u * 2 + 3 + 1);
    const std::string b = client->Boundary();
    // Names sort without regard to case, so "Subject" falls between "receiver[]" and "upfiles[]".
    // Both the empty value and the null value go out as empty text.
    const std::string expected =
        TextPart(b, "address[]", "a@example.jp") + TextPart(b, "ma", "m@example.jp") +
        TextPart(b, "receiver[]", "Ann") + TextPart(b, "receiver[]", "") +
        TextPart(b, "receiver[]", "") + TextPart(b, "Subject", "s") +
        FilePart(b, "upfiles[]", "", "application/octet-stream", "") + Closing(b);
    EXPECT_EQ(OnlyRequest().body, expected);
}

TEST_F(Wire, Utf8ModeConvertsNamesPathsAndValuesPlainModeSendsBytesAsTheyAre) {
    // "件名" and "あい" in code page 932, and a file whose name is "あ.txt" in 932.
    const std::string name932 = "\x8C\x8F\x96\xBC";
    const std::string value932 = "\x82\xA0\x82\xA2";
    const std::string nameUtf8 = "\xE4\xBB\xB6\xE5\x90\x8D";
    const std::string valueUtf8 = "\xE3\x81\x82\xE3\x81\x84";
    const std::string path = dir.writeFile("\x82\xA0.txt", "12345").string();

    for (bool utf8 : {true, false}) {
        auto client = NewClient();
        // The same code page is set in both modes; only SetUseUtf8 decides whether names, file
        // names and values are converted from it.
        client->SetAnsiCodePage(932);
        client->SetUseUtf8(utf8);
        client->AddParam(name932.c_str(), value932.c_str());
        client->AddParam("upfiles[]", path.c_str(), ParamFile);
        const PostRun run = RunContext(*client, server->url("/api/post/"), 1024);
        ASSERT_TRUE(run.response);
        const std::string b = client->Boundary();
        const std::string sentName = utf8 ? "\xE3\x81\x82.txt" : "\x82\xA0.txt";
        // The file part comes first in both modes, because the other parameter's name, as sent,
        // begins with a byte above those of "upfiles[]".
        const std::string expected =
            FilePart(b, "upfiles[]", sentName, "text/plain", "12345") +
            TextPart(b, utf8 ? nameUtf8 : name932, utf8 ? valueUtf8 : value932) + Closing(b);
        auto requests = server->requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().body, expected) << (utf8 ? "utf-8 mode" : "plain mode");
        // Content-Length matches the converted body, so the length is worked out from the bytes
        // actually sent.
        EXPECT_EQ(requests.back().header("Content-Length"), std::to_string(expected.size()));
    }
}

TEST_F(Wire, InvalidUtf8IsRefusedInUtf8ModeAndSentAsIsInPlainMode) {
    auto client = NewClient();
    client->SetUseUtf8(true);
    // The value is not valid UTF-8, so in UTF-8 mode BeginUploadContext throws with error code 110
    // and no context starts.
    client->AddParam("message", "caf\xE9");
    try {
        client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
        FAIL();
    } catch (const httpclientexceptionA& e) {
        EXPECT_EQ(e.ErrorCode(), 110);
    }
    EXPECT_FALSE(client->IsContextActive());
    // The parameters stay on the client after the refusal, and plain mode sends their bytes
    // unchanged.
    client->SetUseUtf8(false);
    const PostRun run = RunContext(*client, server->url("/api/post/"), 1024);
    ASSERT_TRUE(run.response);
    const std::string b = client->Boundary();
    EXPECT_EQ(server->requests().back().body, TextPart(b, "message", "caf\xE9") + Closing(b));
}

TEST_F(Wire, QuoteCrAndLineFeedInNamesAndPathsArePercentEncoded) {
    const std::string path = dir.writeFile("say \"hi\"\nnow.txt", "12345").string();
    auto client = NewClient();
    client->SetUseUtf8(true);
    client->AddParam("up\"files\r\n[]", path.c_str(), ParamFile);
    client->AddParam("note", "a \"quoted\"\r\nvalue");
    const PostRun run = RunContext(*client, server->url("/api/post/"), 1024);
    ASSERT_TRUE(run.response);
    const std::string b = client->Boundary();
    // Quote, CR and LF become %22, %0D and %0A in the part name and the file name. The same
    // characters in the value go out as they are, and "note" sorts before the file part.
    const std::string sentName = "say %22hi%22%0Anow.txt";
    const std::string expected =
        TextPart(b, "note", "a \"quoted\"\r\nvalue") +
        FilePart(b, "up%22files%0D%0A[]", sentName, "text/plain", "12345") + Closing(b);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
}

TEST_F(Wire, FileTypeComesFromItsContent) {
    static const char kPng[] = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06\0\0\0";
    const std::string png(kPng, sizeof kPng - 1);
    // The .dat name gives no hint, so the image/png type has to come from the bytes.
    const std::string path = dir.writeFile("picture.dat", png).string();
    auto client = NewClient();
    client->AddParam("upfiles[]", path.c_str(), ParamFile);
    ASSERT_TRUE(RunContext(*client, server->url("/api/post/"), 10240).response);
    const std::string b = client->Boundary();
    EXPECT_EQ(OnlyRequest().body,
              FilePart(b, "upfiles[]", "picture.dat", "image/png", png) + Closing(b));
}

TEST_F(Wire, FileNameIsTheBaseNameNeverTheFolders) {
    // Nested folders under the temp dir; the part must carry only report.txt as its file name.
    const std::string path = dir.writeFile("private folder/2024/report.txt", "12345").string();
    auto client = NewClient();
    client->SetUseUtf8(true);
    client->AddParam("upfiles[]", path.c_str(), ParamFile);
    ASSERT_TRUE(RunContext(*client, server->url("/api/post/"), 10240).response);
    const std::string b = client->Boundary();
    const std::string expected =
        FilePart(b, "upfiles[]", "report.txt", "text/plain", "12345") + Closing(b);
    const auto request = OnlyRequest();
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.body.find("private folder"), std::string::npos);
    EXPECT_EQ(request.header("Content-Length"), std::to_string(expected.size()));
    // The progress figures still name the file by its path.
    Tavon::CHttpPostStatT stat;
    // A new context on the same client, begun only to read its figures and then cancelled.
    client->BeginUploadContext(server->url("/api/post/").c_str(), kServiceFlags);
    client->QueryPostStat(stat);
    EXPECT_STREQ(stat.CurrParamFilePath(), path.c_str());
    client->CancelContext();
}

TEST_F(Wire, CacheControlGoesOutOnlyWithTheNoCacheFlag) {
    for (uint32_t flags : {0u, 0x100u, kServiceFlags & ~0x100u}) {
        auto client = NewClient();
        ASSERT_TRUE(RunContext(*client, server->url("/"), 1024, flags).response);
        const auto requests = server->requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.back().headerCount("Cache-Control"), (flags & 0x100u) ? 1u : 0u)
            << std::hex << flags;
        EXPECT_EQ(requests.back().headerCount("Pragma"), 0u);
    }
}

TEST_F(Wire, SameClientPostsItsMapAgainAfterAContext) {
    auto client = NewClient();
    client->AddParam("a", "1");
    ASSERT_TRUE(RunContext(*client, server->url("/x"), 1024).response);
    // The second context posts the same map, so the parameters are not used up by the first.
    ASSERT_TRUE(RunContext(*client, server->url("/y?z=1"), 1024).response);
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 2u);
    // The bodies match byte for byte, so the boundary is also kept between contexts on one client.
    EXPECT_EQ(requests[0].body, requests[1].body);
    EXPECT_EQ(requests[1].requestLine, "POST /y?z=1 HTTP/1.1");
}

struct ObjectCase {
    std::string url;  // after https://127.0.0.1:PORT
    std::string requestLine;
};

class WireObject : public Wire, public ::testing::WithParamInterface<ObjectCase> {};

TEST_P(WireObject, UrlBecomesTheRequestedObject) {
    auto client = NewClient();
    // The mixed-case scheme shows that the scheme is matched without regard to case.
    const std::string url = "HtTpS://127.0.0.1:" + std::to_string(server->port()) + GetParam().url;
    ASSERT_TRUE(RunContext(*client, url, 1024).response);
    EXPECT_EQ(OnlyRequest().requestLine, GetParam().requestLine);
}

// An empty path or a bare query gets a leading "/", and other paths go out unchanged.
INSTANTIATE_TEST_SUITE_P(Table, WireObject,
                         ::testing::Values(ObjectCase{"/api/x/", "POST /api/x/ HTTP/1.1"},
                                           ObjectCase{"/a?b=1", "POST /a?b=1 HTTP/1.1"},
                                           ObjectCase{"?b=1", "POST /?b=1 HTTP/1.1"},
                                           ObjectCase{"", "POST / HTTP/1.1"},
                                           // Sent as written, dot segments included.
                                           ObjectCase{"/a/../b/./c", "POST /a/../b/./c HTTP/1.1"}));

TEST_F(Wire, PlainHttpSchemeDoesNotSpeakTls) {
    auto client = NewClient();
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/";
    // An http URL makes the run throw, and it leaves no context active.
    EXPECT_THROW(RunContext(*client, url, 1024), httpclientexceptionA);
    EXPECT_FALSE(client->IsContextActive());
}

}  // namespace
