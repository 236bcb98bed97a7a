#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "app/cli/commands.h"
#include "service/ServiceClient.h"
#include "tests/cli/upload_command.h"

namespace {

// Points this process at the stand-in for the test and puts the environment back afterwards.
class ServiceEnvironment {
public:
    explicit ServiceEnvironment(const testsupport::Standin& standin)
        : m_url(Get("VELKARI_SERVICE_URL")), m_ca(Get("VELKARI_CA_FILE")) {
        standin.exportEnv();
    }
    ~ServiceEnvironment() {
        Restore("VELKARI_SERVICE_URL", m_url);
        Restore("VELKARI_CA_FILE", m_ca);
    }
    ServiceEnvironment(const ServiceEnvironment&) = delete;
    ServiceEnvironment& operator=(const ServiceEnvironment&) = delete;

private:
    static std::optional<std::string> Get(const char* name) {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    static void Restore(const char* name, const std::optional<std::string>& value) {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    std::optional<std::string> m_url;
    std::optional<std::string> m_ca;
};

using SendWithoutHold = clitest::UploadCommandTest;

}  // namespace

// The progress window holds the bar at 100 for a moment once an upload's values are out; a
// terminal has nothing to show then, so the send runs its requests on a client that does not
// wait (a sleep of the window's length, twice per upload, would otherwise cost 3 s).
TEST_F(SendWithoutHold, SendRunsEveryRequestOnAClientWithoutThePause) {
    ServiceEnvironment environment(standin);
    ASSERT_TRUE(
        settings.StoreAccount(clitest::kMail, standin.login(clitest::kMail, clitest::kPassword)));
    const auto file = dir.writeFile("files/small.bin", testsupport::makeBytes(30000, 5));

    CServiceClient client;
    EXPECT_EQ(client.m_pauseAfterValues, CServiceClient::kWindowPause);  // the windows' default
    cli::SendOptions options;
    options.recipients = {{"", "r@example.jp"}};
    options.myFolder = true;
    options.files = {file.string()};
    EXPECT_EQ(cli::RunSend(options, settings, client), cli::kExitOk);

    EXPECT_EQ(client.m_pauseAfterValues, CServiceClient::kNoPause);
    EXPECT_EQ(standin.requests("transfer").size(), 1u);
    EXPECT_EQ(standin.requests("myfolder").size(), 1u);
    EXPECT_EQ(standin.requests("log").size(), 1u);
}
