#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace uilogic {

// Input limits of the transfer dialog's fields, in bytes of the text's encoding (UTF-8 here).
inline constexpr size_t kRecipientNameBytes = 20;
inline constexpr size_t kRecipientAddressBytes = 128;
inline constexpr size_t kSubjectBytes = 255;
inline constexpr size_t kMessageBytes = 1024;

// The longest prefix of `text` of at most `limit` bytes that ends on a character boundary:
// a multibyte character is kept whole or dropped whole.
std::string TruncateToBytes(std::string_view text, size_t limit);

}  // namespace uilogic
