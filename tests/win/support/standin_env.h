#pragma once

// The stand-in that the Windows tests talk to: a velkari-standin running natively on the same
// machine (scripts/test starts it), named by the environment.
//   VELKARI_TEST_STANDIN_URL   https://localhost:PORT (Wine checks DNS names only)
//   VELKARI_TEST_STANDIN_DATA  its data folder as a Linux path, reached through drive Z:
//   VELKARI_TEST_STANDIN_ACCOUNT  mail:password of an account it knows
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace testsupport {

struct StandinEnv {
    std::string url;
    std::filesystem::path dataDir;
    std::string mail;
    std::string password;
};

inline std::optional<StandinEnv> CurrentStandin() {
    const char* url = std::getenv("VELKARI_TEST_STANDIN_URL");
    const char* data = std::getenv("VELKARI_TEST_STANDIN_DATA");
    const char* account = std::getenv("VELKARI_TEST_STANDIN_ACCOUNT");
    if (!url || !*url || !data || !*data || !account) {
        return std::nullopt;
    }
    const std::string pair = account;
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    return StandinEnv{url, std::filesystem::path(std::string("Z:") + data), pair.substr(0, colon),
                      pair.substr(colon + 1)};
}

}  // namespace testsupport

// Skips the test when no stand-in is named.
#define VELK_REQUIRE_STANDIN(env)                                                        \
    const auto env##Found = testsupport::CurrentStandin();                               \
    if (!env##Found) {                                                                   \
        GTEST_SKIP() << "VELKARI_TEST_STANDIN_URL, _DATA and _ACCOUNT name no stand-in"; \
    }                                                                                    \
    const testsupport::StandinEnv& env = *env##Found
