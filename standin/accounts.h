#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace standin {

// The accounts given on the command line and the tokens issued to them. A token stays valid for
// as long as the data folder lives (tokens are kept in tokens.txt there), so a stored token keeps
// working after a later sign-in has issued another one.
class Accounts {
public:
    Accounts(const std::vector<std::pair<std::string, std::string>>& accounts,
             std::filesystem::path tokenFile);

    // A new token when the mail address and password match an account.
    std::optional<std::string> signInWithPassword(const std::string& mail,
                                                  const std::string& password);
    // A new token when `token` was issued to `mail`.
    std::optional<std::string> signInWithToken(const std::string& mail, const std::string& token);
    bool tokenValid(const std::string& mail, const std::string& token) const;

private:
    std::string issueLocked(const std::string& mail);

    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_passwords;
    std::set<std::pair<std::string, std::string>> m_tokens;  // mail, token
    std::filesystem::path m_tokenFile;
};

// Lower-case hexadecimal text of `bytes` random bytes.
std::string randomHex(size_t bytes);

}  // namespace standin
