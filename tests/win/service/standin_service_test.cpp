// The service requests over WinInet against the stand-in, and removal after an upload on the
// Windows file functions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/file.h"
#include "service/ServiceClient.h"
#include "standin/record_format.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tests/win/support/standin_env.h"

namespace {

using testsupport::TempDir;

// The stand-in's record of request `id` of `kind`: its "file" lines as name, filename, type,
// stored file.
struct StoredFile {
    std::string name;
    std::string fileName;
    std::string contentType;
    std::filesystem::path stored;
};

// Reads request.txt from dataDir, then a kind folder, then id. The kind "transfer" is stored under
// "transfers", and every other kind under its own name. Only decoded lines that have six fields
// with "file" first are kept, and the fifth field is a path relative to the request folder. A
// record that is missing gives an empty list, because getline reads nothing from a stream that did
// not open.
std::vector<StoredFile> StoredFiles(const std::filesystem::path& dataDir, const std::string& kind,
                                    const std::string& id) {
    const auto folder = dataDir / (kind == "transfer" ? "transfers" : kind) / id;
    std::ifstream record(folder / "request.txt", std::ios::binary);
    std::vector<StoredFile> files;
    std::string line;
    while (std::getline(record, line)) {
        const auto t = standin::decodeLine(line);
        if (t.size() == 6 && t[0] == "file") {
            files.push_back({t[1], t[2], t[3], folder / t[4]});
        }
    }
    return files;
}

class ServiceOverWinInet : public ::testing::Test {
protected:
    void SetUp() override {
        const auto standin = testsupport::CurrentStandin();
        if (!standin) {
            GTEST_SKIP() << "VELKARI_TEST_STANDIN_URL, _DATA and _ACCOUNT name no stand-in";
        }
        m_standin = *standin;
        m_env.set("VELKARI_SERVICE_URL", m_standin.url);
    }

    // A client signed in with the account's password, its token taken.
    void SignIn(CServiceClient& client) {
        client.m_strMailAddr = m_standin.mail;
        client.m_strPassword = m_standin.password;
        CServiceClient::RunState run;
        ASSERT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_OK) << run.failureReason.text;
        ASSERT_FALSE(client.m_strAccessToken.empty());
        // The password is cleared once the token is held, so later requests in each test carry no
        // password.
        client.m_strPassword.clear();
    }

    testsupport::ScopedEnv m_env;
    testsupport::StandinEnv m_standin;
    TempDir m_dir;
};

TEST_F(ServiceOverWinInet, AWrongPasswordIsAnAuthenticationError) {
    CServiceClient client;
    CServiceClient::RunState run;
    client.m_strMailAddr = m_standin.mail;
    client.m_strPassword = "wrong";
    EXPECT_EQ(client.Authenticate(run), CServiceClient::CS_AUTH_ERROR);
}

TEST_F(ServiceOverWinInet, UploadedFilesAreStoredByteForByte) {
    const std::string big = testsupport::makeBytes(300000, 11);
    const std::string png =
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + testsupport::makeBytes(500, 12);
    const auto bigPath = m_dir.writeFile("big.bin", big);
    const auto pngPath = m_dir.writeFile("picture.png", png);

    CServiceClient client;
    CServiceClient::RunState run;
    SignIn(client);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    client.m_strSubject = "\xE4\xBB\xB6\xE5\x90\x8D";  // 件名
    client.AddFile(bigPath.string());
    client.AddFile(pngPath.string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK) << run.failureReason.text;
    ASSERT_FALSE(client.m_strStoreGid.empty());

    const auto stored = StoredFiles(m_standin.dataDir, "myfolder", client.m_strStoreGid);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].fileName, "big.bin");  // the base name, never the folder
    EXPECT_EQ(testsupport::readFile(stored[0].stored), big);
    EXPECT_EQ(stored[1].fileName, "picture.png");
    // Either PNG name is accepted because the type comes from the system's sniffer.
    EXPECT_TRUE(stored[1].contentType == "image/png" || stored[1].contentType == "image/x-png")
        << stored[1].contentType;
    EXPECT_EQ(testsupport::readFile(stored[1].stored), png);
}

TEST_F(ServiceOverWinInet, AcceptedFilesAreRemovedWhenAsked) {
    const auto path = m_dir.writeFile("secret.txt", "remove me\r\n");
    CServiceClient client;
    CServiceClient::RunState run;
    SignIn(client);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    // With removal requested, a successful upload must delete the source file and record no file
    // issue in the run.
    client.m_bDeleteAfterUpload = true;
    client.AddFile(path.string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK) << run.failureReason.text;
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(run.fileIssues.empty());
}

TEST_F(ServiceOverWinInet, TheUploadLogAnswersWithTheHistory) {
    const auto path = m_dir.writeFile("log.txt", "x");
    CServiceClient client;
    CServiceClient::RunState run;
    SignIn(client);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    client.AddFile(path.string());
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK);
    // The same signed-in client is reused; only the request kind changes for the log request.
    client.m_nKind = CServiceClient::RK_UPLOAD_LOG;
    run.Reset();  // a run of its own, as the workflow starts it
    EXPECT_EQ(client.PostUploadLog(run), CServiceClient::CS_LOG_OK) << run.failureReason.text;
    EXPECT_FALSE(client.m_strLogAnswer.empty());
}

// A relay in front of the stand-in that passes the client's bytes at 1 MB/s (scripts/test-windows
// starts it and names it in VELKARI_TEST_SLOW_URL): WinInet's time-outs hold per operation, so an
// upload lasting several of them goes through as long as its bytes move.
TEST_F(ServiceOverWinInet, AnUploadLastingManyTimeOutsOverASlowLinkSucceeds) {
    const char* slowUrl = std::getenv("VELKARI_TEST_SLOW_URL");
    // An unset or empty variable skips the test.
    if (!slowUrl || !*slowUrl) {
        GTEST_SKIP() << "VELKARI_TEST_SLOW_URL names no slow link";
    }
    const std::string bytes = testsupport::makeBytes(8'000'000, 13);
    // The upload is 8 MB at 1 MB/s, so it lasts about eight seconds, several times the two-second
    // time-out given here. More than six seconds is checked as proof that the relay really slowed
    // it.
    CServiceClient client(std::chrono::seconds(2));
    SignIn(client);
    m_env.set("VELKARI_SERVICE_URL", slowUrl);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    client.AddFile(m_dir.writeFile("slow.bin", bytes).string());
    CServiceClient::RunState run;

    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(client.Upload(run), CServiceClient::CS_UPLOAD_OK)
        << static_cast<int>(run.failureReason.kind) << " " << run.failureReason.httpStatus << " "
        << run.failureReason.text;
    EXPECT_GT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    // The stored copy must match byte for byte even though the body crossed the slow link.
    const auto stored = StoredFiles(m_standin.dataDir, "myfolder", client.m_strStoreGid);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(testsupport::readFile(stored[0].stored), bytes);
}

// A stand-in that never answers a my-folder upload (VELKARI_TEST_SILENT_URL): the upload is
// given up after about one receive time-out.
TEST_F(ServiceOverWinInet, ASilentServiceIsGivenUpAfterAboutOneTimeOut) {
    const char* silentUrl = std::getenv("VELKARI_TEST_SILENT_URL");
    if (!silentUrl || !*silentUrl) {
        GTEST_SKIP() << "VELKARI_TEST_SILENT_URL names no silent service";
    }
    m_env.set("VELKARI_SERVICE_URL", silentUrl);
    // Two seconds is the time-out whose single expiry the timing checks below bound.
    CServiceClient client(std::chrono::seconds(2));
    SignIn(client);
    client.m_nKind = CServiceClient::RK_MYFOLDER;
    client.AddFile(m_dir.writeFile("unanswered.bin", testsupport::makeBytes(200'000, 14)).string());
    CServiceClient::RunState run;

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Upload(run), CServiceClient::CS_COMM_ERROR)
        << static_cast<int>(run.failureReason.kind) << " " << run.failureReason.httpStatus << " "
        << run.failureReason.text;
    const auto took = std::chrono::steady_clock::now() - start;
    // The run must count the request as delivered even though Upload reports a communication
    // error.
    EXPECT_TRUE(run.Delivered());
    // Between two and six seconds: at least one two-second time-out, and under three of them.
    EXPECT_GE(took, std::chrono::seconds(2));
    EXPECT_LT(took, std::chrono::seconds(6));
}

// The sender handle stays open during WipeAndDeleteFile, so removal must give up with InUse and
// leave the content intact. The handle is closed before the asserts, so a failing assert does not
// leave it open.
TEST(WinRemoval, AFileAnotherProgramHoldsIsKeptIntact) {
    TempDir dir;
    const auto path = dir.writeFile("held.bin", "held content").string();
    const plat::FileHandle sender = plat::OpenFileForRead(path.c_str());
    ASSERT_NE(sender, plat::kInvalidFile);
    const auto result = CServiceClient::WipeAndDeleteFile(path);
    plat::CloseFile(sender);
    ASSERT_FALSE(result.Removed());
    EXPECT_EQ(*result.problem, CServiceClient::FileProblem::InUse);
    EXPECT_EQ(testsupport::readFile(path), "held content");
}

TEST(WinRemoval, OverwritesAndDeletes) {
    TempDir dir;
    const auto path = dir.writeFile("gone.bin", std::string(3000, 'g')).string();
    int passes = 0;
    const auto result = CServiceClient::WipeAndDeleteFile(
        path, [&](int pass, size_t) { passes = std::max(passes, pass + 1); });
    EXPECT_TRUE(result.Removed());
    EXPECT_EQ(passes, 10);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
