/*
 * Keeps the password table from the command line and a set of issued (mail, token) pairs, loaded
 * at start from the token file and appended to on each sign-in. One mutex guards both tables
 * across the three public calls, and issueLocked expects that mutex to be held already.
 */
#include "standin/accounts.h"

#include <openssl/rand.h>

#include <fstream>

#include "standin/record_format.h"

namespace standin {

// Draws the bytes with OpenSSL's RAND_bytes and writes two hex digits per byte, high nibble first,
// so 16 bytes give a 32-character token.
std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : raw) {
        out += hex[c >> 4];
        out += hex[c & 0x0F];
    }
    return out;
}

Accounts::Accounts(const std::vector<std::pair<std::string, std::string>>& accounts,
                   std::filesystem::path tokenFile)
    : m_tokenFile(std::move(tokenFile)) {
    for (const auto& [mail, password] : accounts) {
        m_passwords[mail] = password;
    }
    std::ifstream in(m_tokenFile);
    std::string line;
    // Lines that do not decode to exactly two fields, or whose mail is not a configured account,
    // are skipped, so tokens of accounts no longer given on the command line are not loaded and
    // fail tokenValid.
    while (std::getline(in, line)) {
        auto tokens = decodeLine(line);
        if (tokens.size() == 2 && m_passwords.count(tokens[0])) {
            m_tokens.emplace(tokens[0], tokens[1]);
        }
    }
}

std::string Accounts::issueLocked(const std::string& mail) {
    std::string token = randomHex(16);
    m_tokens.emplace(mail, token);
    std::ofstream out(m_tokenFile, std::ios::app);
    out << encodeLine({mail, token}) << '\n';
    return token;
}

std::optional<std::string> Accounts::signInWithPassword(const std::string& mail,
                                                        const std::string& password) {
    std::lock_guard lock(m_mutex);
    auto it = m_passwords.find(mail);
    if (it == m_passwords.end() || it->second != password) {
        return std::nullopt;
    }
    return issueLocked(mail);
}

std::optional<std::string> Accounts::signInWithToken(const std::string& mail,
                                                     const std::string& token) {
    std::lock_guard lock(m_mutex);
    if (token.empty() || !m_tokens.count({mail, token})) {
        return std::nullopt;
    }
    return issueLocked(mail);
}

bool Accounts::tokenValid(const std::string& mail, const std::string& token) const {
    std::lock_guard lock(m_mutex);
    return !token.empty() && m_tokens.count({mail, token}) > 0;
}

}  // namespace standin
