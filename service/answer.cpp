/*
 * Turns the service's semicolon-separated answer into typed results, and gathers raw answer bytes
 * into text under a size cap. A parse trims the whole answer, splits it into items and tests each
 * item against fixed key prefixes. Values are the untrimmed rest of the item. Item views point
 * into the caller's text, so the parsers copy what they keep into std::string.
 */
#include "service/answer.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/codepage.h"
#include "service/ServiceClient.h"

namespace service_answer {
namespace {

// Tests the same six bytes that isspace accepts in the C locale, directly, so the result depends
// neither on the locale nor on char being signed.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

using RespWord = std::pair<std::string_view, int32_t>;

// A "resp:" item is compared whole with the words; one that matches none gives CS_NONE.
template <size_t N>
int32_t RespResult(std::string_view item, const RespWord (&words)[N]) {
    // Whole-item comparison: "resp:OK" and "resp:okay" both give CS_NONE.
    for (const auto& [word, result] : words) {
        if (item == word) {
            return result;
        }
    }
    return CServiceClient::CS_NONE;
}

}  // namespace

std::string_view Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

std::vector<std::string_view> SplitItems(std::string_view text) {
    std::vector<std::string_view> items;
    size_t pos = 0;
    while (pos < text.size()) {
        // Skipping runs of ";" here is what drops empty items: "a;;b;" gives "a" and "b". When no
        // ";" follows, find returns npos, so min clamps the end to the text's size.
        const size_t start = text.find_first_not_of(';', pos);
        if (start == std::string_view::npos) {
            break;
        }
        const size_t stop = std::min(text.find(';', start), text.size());
        items.push_back(text.substr(start, stop - start));
        pos = stop;
    }
    return items;
}

std::optional<std::string_view> MatchKey(std::string_view item, std::string_view key) {
    if (!item.starts_with(key)) {
        return std::nullopt;
    }
    // A bare key still matches and gives an engaged but empty view. The parsers' if-tests
    // therefore treat "resp:" alone as a resp item and "token:" alone as an empty token.
    return item.substr(key.size());
}

int32_t ToInt32(std::string_view value) {
    size_t i = 0;
    while (i < value.size() && IsBlank(value[i])) {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    // Accumulate as a negative number so INT32_MIN fits; clamp instead of wrapping.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    // Before each step acc stays within [INT32_MIN - 1, 0], so acc * 10 - 9 cannot leave int64_t.
    // For "2147483648", acc reaches INT32_MIN and its negation exceeds INT32_MAX, giving
    // INT32_MAX. "-2147483648" gives exactly INT32_MIN. "12kB" gives 12, while "", "+" and "-"
    // give 0.
    int64_t acc = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        acc = acc * 10 - (value[i] - '0');
        if (acc < kMin) {
            acc = kMin - 1;  // stays below the range; further digits cannot bring it back
        }
    }
    if (negative) {
        return acc < kMin ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(acc);
    }
    return -acc > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                      : static_cast<int32_t>(-acc);
}

AuthAnswer ParseAuthAnswer(std::string_view text) {
    static constexpr RespWord kWords[] = {
        {"resp:ok", CServiceClient::CS_AUTH_OK},
        {"resp:autherror", CServiceClient::CS_AUTH_ERROR},
    };
    AuthAnswer answer;
    answer.result = CServiceClient::CS_NONE;
    // Items are not trimmed one by one, so in "resp:ok; token:x" the second item begins with a
    // space and matches no key. Each resp item overwrites the result: "resp:ok;resp:busy" ends as
    // CS_NONE.
    for (std::string_view item : SplitItems(Trim(text))) {
        if (MatchKey(item, "resp:")) {
            answer.result = RespResult(item, kWords);
        }
        if (auto v = MatchKey(item, "token:")) {
            answer.token = std::string(*v);
        }
        if (auto v = MatchKey(item, "myfolderfreecapa:")) {
            answer.myFolderFreeCapa = ToInt32(*v);
        }
        if (auto v = MatchKey(item, "myfoldersize:")) {
            answer.myFolderSize = ToInt32(*v);
        }
    }
    return answer;
}

bool IsUsableToken(const std::optional<std::string>& token) {
    return token && !token->empty() && plat::IsValidUtf8(*token);
}

UploadAnswer ParseUploadAnswer(std::string_view text) {
    static constexpr RespWord kWords[] = {
        {"resp:ok", CServiceClient::CS_UPLOAD_OK},
        {"resp:autherror", CServiceClient::CS_AUTH_ERROR},
        {"resp:internalerror", CServiceClient::CS_SERVER_ERROR},
        {"resp:storefail", CServiceClient::CS_STORE_FAILED},
    };
    UploadAnswer answer;
    answer.result = CServiceClient::CS_NONE;
    // Only an exact "resp:ok" gives CS_UPLOAD_OK. Date and gid values are kept as raw text,
    // unchecked.
    for (std::string_view item : SplitItems(Trim(text))) {
        if (MatchKey(item, "resp:")) {
            answer.result = RespResult(item, kWords);
        }
        if (auto v = MatchKey(item, "transferdate:")) {
            answer.transferDate = std::string(*v);
        }
        if (auto v = MatchKey(item, "transfergid:")) {
            answer.transferGid = std::string(*v);
        }
        if (auto v = MatchKey(item, "storedate:")) {
            answer.storeDate = std::string(*v);
        }
        if (auto v = MatchKey(item, "storegid:")) {
            answer.storeGid = std::string(*v);
        }
    }
    return answer;
}

bool AnswerText::Append(const uint8_t* piece, size_t length) {
    // The count includes dropped NUL bytes, so the cap bounds bytes received, not bytes kept. It
    // is tested before anything is appended. With 4194300 bytes counted, a 10-byte piece makes
    // 4194310 and is refused whole. Since the count only grows, every later call fails too.
    // Exactly kMaxAnswerBytes is still accepted.
    m_received += length;
    if (m_received > kMaxAnswerBytes) {
        return false;
    }
    // A NUL is no text: it is left out, and the rest of the piece kept, so that no part of the
    // answer goes missing unnoticed.
    const auto* chars = reinterpret_cast<const char*>(piece);
    for (size_t i = 0; i < length; ++i) {
        if (chars[i] != '\0') {
            m_text += chars[i];
        }
    }
    return true;
}

}  // namespace service_answer
