/*
 * Converts texts in a code page to UTF-8 one character at a time. Each character is measured with
 * plat::CharLength. Unless the code page is already UTF-8, each character is turned into wide
 * characters and then into UTF-8; UTF-8 input is only checked and copied. The length, buffer and
 * owned-string forms all share this path, so they throw the same layer errors.
 */
#include "http/encoder.h"

#include <cstring>
#include <string_view>

#include "http/exceptions.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace Tavon {

namespace {

// Six UTF-8 bytes plus a terminator; a converted character of seven or more bytes is refused.
constexpr size_t kUtf8CharBuffer = 7;

// The UTF-8 bytes of the character at the start of `text`; `consumed` says how many bytes of
// `text` it took.
std::string CharToUtf8(std::string_view text, uint32_t codePage, size_t& consumed) {
    consumed = plat::CharLength(codePage, text);
    const std::string_view one = text.substr(0, consumed);
    if (plat::IsUtf8CodePage(codePage)) {
        // The text already is UTF-8; it only has to be well-formed.
        if (!plat::IsValidUtf8(one)) {
            ThrowHttpErrorByCode(HttpError::InvalidUtf8);
        }
        return std::string(one);
    }
    // A failed conversion throws with the platform's last system error attached.
    auto wide = plat::MultiByteToWide(codePage, one);
    if (!wide) {
        ThrowHttpErrorWithOsError(HttpError::MultiByteToWideCharFailed, plat::LastSystemError());
    }
    auto utf8 = plat::WideToMultiByte(plat::kCodePageUtf8, *wide);
    if (!utf8 || utf8->size() >= kUtf8CharBuffer) {
        ThrowHttpErrorWithOsError(HttpError::WideCharToMultiByteFailed, plat::LastSystemError());
    }
    return *utf8;
}

}  // namespace

void CHttpEncoderA::_AnsiCharToUtf8Char(const char* szAnsiChar, uint32_t codePage,
                                        char* szUtf8Char) {
    if (!szUtf8Char || !szAnsiChar) {
        ThrowHttpErrorByMessage(
            HttpError::NotSpecified,
            "CHttpEncoderA::_AnsiCharToUtf8Char: szUtf8Char and szAnsiChar can not be NULL.");
    }
    size_t consumed = 0;
    const std::string utf8 = CharToUtf8(szAnsiChar, codePage, consumed);
    // Copies the bytes and the terminator; CharToUtf8 keeps the result under seven bytes, so it
    // fits the 7-byte buffer.
    std::memcpy(szUtf8Char, utf8.c_str(), utf8.size() + 1);
}

uint32_t CHttpEncoderA::Utf8EncodeLen(const char* str, uint32_t codePage) {
    if (!str || !*str) {
        return 0;
    }
    std::string_view text(str);
    if (plat::IsUtf8CodePage(codePage)) {
        if (!plat::IsValidUtf8(text)) {
            ThrowHttpErrorByCode(HttpError::InvalidUtf8);
        }
        // A UTF-8 input's length is its byte count; a count beyond uint32_t throws
        // ArithmeticOverflow.
        if (text.size() > UINT32_MAX) {
            ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
        }
        return static_cast<uint32_t>(text.size());
    }
    uint32_t total = 0;
    while (!text.empty()) {
        size_t consumed = 0;
        // Each character's UTF-8 size is added with CheckedAdd, so a total past uint32_t throws
        // instead of wrapping.
        total =
            CheckedAdd(total, static_cast<uint32_t>(CharToUtf8(text, codePage, consumed).size()));
        text.remove_prefix(consumed);
    }
    return total;
}

char* CHttpEncoderA::Utf8Encode(char* szBuff, const char* str, uint32_t codePage) {
    if (!szBuff) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpEncoderA::Utf8Encode: szBuff can not be NULL.");
    }
    // The whole text is converted first, so a failure throws before anything is written to szBuff.
    const std::string utf8 = Utf8Copy(str, codePage);
    std::memcpy(szBuff, utf8.c_str(), utf8.size() + 1);
    return szBuff;
}

std::string CHttpEncoderA::Utf8Copy(const char* str, uint32_t codePage) {
    if (!str || !*str) {
        return std::string();
    }
    std::string_view text(str);
    if (plat::IsUtf8CodePage(codePage)) {
        if (!plat::IsValidUtf8(text)) {
            ThrowHttpErrorByCode(HttpError::InvalidUtf8);
        }
        return std::string(text);
    }
    std::string out;
    while (!text.empty()) {
        size_t consumed = 0;
        // Each step appends one character's UTF-8 bytes and moves the view past the bytes it
        // consumed.
        out += CharToUtf8(text, codePage, consumed);
        text.remove_prefix(consumed);
    }
    return out;
}

}  // namespace Tavon
