#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Code pages. The system code page (0) is UTF-8: the program's texts are UTF-8 on every
// system (on Windows the layer speaks UTF-16 to the system, whatever its ANSI code page is);
// 932 (Japanese: iconv "CP932" on Linux, the system's own table on Windows) is available
// wherever a code page is given.
namespace plat {

inline constexpr uint32_t kCodePageSystem = 0;
inline constexpr uint32_t kCodePage932 = 932;
inline constexpr uint32_t kCodePageUtf7 = 65000;
inline constexpr uint32_t kCodePageUtf8 = 65001;

// True when `codePage` is handled as UTF-8 (the system code page, or 65001 itself).
bool IsUtf8CodePage(uint32_t codePage);

// Whether `byte` starts a double-byte character in `codePage` (always false for UTF-8).
bool IsLeadByte(uint32_t codePage, uint8_t byte);

// Bytes of the character at the start of `text` (1 for an empty text): 2 for a lead byte with
// its trail in a double-byte code page, the length of a well-formed sequence in UTF-8, else 1.
size_t CharLength(uint32_t codePage, std::string_view text);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

// Conversions between a code page and UTF-16. Invalid or incomplete input fails (nullopt) and
// sets errno (EILSEQ, EINVAL).
std::optional<std::u16string> MultiByteToWide(uint32_t codePage, std::string_view text);
std::optional<std::string> WideToMultiByte(uint32_t codePage, std::u16string_view text);

}  // namespace plat
