#pragma once

#include <cstdint>
#include <string>

namespace Tavon {

// The UTF-8 form of texts in a code page. Every character (one byte, or a lead byte with its
// trail) is converted on its own.
class CHttpEncoderA {
public:
    // One character (terminated) to its UTF-8 bytes (terminated) in a 7-byte buffer.
    static void _AnsiCharToUtf8Char(const char* szAnsiChar, uint32_t codePage, char* szUtf8Char);
    // Length of the UTF-8 form of `str` (0 for null or empty).
    static uint32_t Utf8EncodeLen(const char* str, uint32_t codePage);
    // Writes the UTF-8 form and a terminator into `szBuff` (Utf8EncodeLen + 1 bytes).
    static char* Utf8Encode(char* szBuff, const char* str, uint32_t codePage);
    // The UTF-8 form as an owned text.
    static std::string Utf8Copy(const char* str, uint32_t codePage);
};

}  // namespace Tavon
