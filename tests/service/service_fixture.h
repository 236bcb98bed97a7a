#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "service/ServiceClient.h"
#include "tests/support/scoped_env.h"
#include "tests/support/standin.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace servicetest {

inline constexpr const char* kMail = "user@example.jp";
inline constexpr const char* kPassword = "secret";

using testsupport::WaitUntil;

// One stand-in for the whole suite (it starts a process and makes a certificate); every test
// starts with no fault switched on and its own temporary folder.
class ServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { s_standin = std::make_unique<testsupport::Standin>(); }
    static void TearDownTestSuite() { s_standin.reset(); }

    void SetUp() override {
        env.set("VELKARI_SERVICE_URL", standin().url());
        env.set("VELKARI_CA_FILE", standin().caFile());
        standin().setFault("", "any");
    }

    static testsupport::Standin& standin() { return *s_standin; }

    // A client signed in as the test account.
    void prepare(CServiceClient& client) const {
        client.m_strMailAddr = kMail;
        client.m_strAccessToken = standin().login(kMail, kPassword);
    }

    testsupport::ScopedEnv env;
    testsupport::TempDir dir;

private:
    static inline std::unique_ptr<testsupport::Standin> s_standin;
};

}  // namespace servicetest
