#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace uilogic {

struct TransferRequest;

// Input limits of the transfer dialog's fields, in bytes of code page 932 (the dialog counts
// them with Cp932Length; a double-byte character counts two).
inline constexpr size_t kRecipientNameBytes = 20;
inline constexpr size_t kRecipientAddressBytes = 128;
inline constexpr size_t kSubjectBytes = 255;
inline constexpr size_t kMessageBytes = 1024;

// Bytes of one character in code page 932, the code page the program's texts were written for:
// one for an ASCII character or a half-width katakana (U+FF61..U+FF9F), two for every other.
int Cp932CharBytes(char32_t c);

// The code-page-932 length of `utf8` as the dialog's edits count it: characters by
// Cp932CharBytes, and a line break (LF, CR LF or a lone CR, each one break in a multi-line edit)
// as CR LF, two bytes. nullopt when `utf8` is not valid UTF-8.
std::optional<size_t> Cp932Length(std::string_view utf8);

// The outcome of CheckTextFields: accepted, or the message naming the field that is refused.
struct TextFieldVerdict {
    unsigned messageId = 0;  // 0, 390 (too long), 391 (not UTF-8) or 396 (control character)
    std::string text;
    bool accepted() const { return messageId == 0; }
};

// The dialog's edits can only hold valid text within their limits, and its one-line edits no
// line break; text from elsewhere (the command line, a file) is held to the same: each
// recipient's name then address in row order, then the subject, the message and the download
// password when one is set, stopping at the first field that is not valid UTF-8 (391), holds a
// control character it may not (396: names, addresses and the subject none at all, since the
// service may put them into mail headers; the message its line breaks and tabs; the password
// anything), or is longer than its limit (390).
TextFieldVerdict CheckTextFields(const TransferRequest& request);

}  // namespace uilogic
