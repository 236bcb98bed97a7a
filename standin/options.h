#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Options {
    uint16_t port = 0;               // 0: pick a free port
    std::filesystem::path dataDir;   // empty: a fresh temporary folder
    std::filesystem::path certFile;  // both empty: generate a certificate
    std::filesystem::path keyFile;
    std::vector<std::pair<std::string, std::string>> accounts;  // mail, password
    uint64_t capacity = 1024ull * 1024 * 1024;                  // my-folder bytes per account
    std::vector<std::pair<std::string, std::string>> faults;    // fault, endpoint
    bool demo = false;
    int readTimeoutSeconds = 15;
};

inline constexpr const char* kDemoMail = "demo@velkari.example";
inline constexpr const char* kDemoPassword = "velkari-demo";

// Parses the command line; on a usage error returns nullopt and sets `error`.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);

const char* usageText();

}  // namespace standin
