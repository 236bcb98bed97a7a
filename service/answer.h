#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The service's answer format: a short text of ";"-separated items such as "resp:ok" or
// "token:abc". These functions work on the text alone, so they can be checked without a server.
namespace service_answer {

// Largest answer we accept (4 MiB); a longer one fails the request instead of eating memory.
inline constexpr size_t kMaxAnswerBytes = 4u * 1024u * 1024u;

// Removes space, tab, LF, VT, FF and CR from both ends. Byte-wise is safe for both UTF-8 and
// Shift-JIS: none of these bytes can be the trail byte of a double-byte character.
std::string_view Trim(std::string_view text);

// Splits at ";" into the maximal runs without ";" (no empty items). Line breaks are ordinary
// characters of an item.
std::vector<std::string_view> SplitItems(std::string_view text);

// The rest of `item` when it begins with `key` (case-sensitive, byte for byte); nullopt otherwise.
std::optional<std::string_view> MatchKey(std::string_view item, std::string_view key);

// Decimal text to integer like the C library's atoi: leading white space, an optional sign,
// digits up to the first other character, 0 without digits. Values outside 32 bits are clamped.
int32_t ToInt32(std::string_view value);

// What an authentication answer says. Fields the answer did not carry stay empty.
struct AuthAnswer {
    int32_t result = 0;  // CServiceClient::CS_AUTH_OK, CS_AUTH_ERROR or CS_NONE
    std::optional<std::string> token;
    std::optional<int32_t> myFolderFreeCapa;
    std::optional<int32_t> myFolderSize;
};

// What an upload answer says. Fields the answer did not carry stay empty.
struct UploadAnswer {
    int32_t result = 0;  // CS_UPLOAD_OK, CS_AUTH_ERROR, CS_SERVER_ERROR, CS_STORE_FAILED or CS_NONE
    std::optional<std::string> transferDate;
    std::optional<std::string> transferGid;
    std::optional<std::string> storeDate;
    std::optional<std::string> storeGid;
};

// Whether a sign-in's "token:" value can stand as the stored account's token: present, not
// empty, and valid UTF-8 (the settings and every later request carry it as text).
bool IsUsableToken(const std::optional<std::string>& token);

// Both take the answer as read (untrimmed); when a key matches several items the last one wins.
AuthAnswer ParseAuthAnswer(std::string_view text);
UploadAnswer ParseUploadAnswer(std::string_view text);

// Collects the pieces of an answer body as text: NUL bytes are left out, every other byte kept.
// Fails (returns false) once more than kMaxAnswerBytes were received.
class AnswerText {
public:
    bool Append(const uint8_t* piece, size_t length);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
    size_t m_received = 0;
};

}  // namespace service_answer
