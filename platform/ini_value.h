#pragma once

#include <optional>
#include <string>
#include <string_view>

// One value of an INI settings file in the form Qt's QSettings writes and reads: the text after
// the key's '=', with its quoting, backslash escapes and "@" markers for typed values.
namespace plat {

// The text a raw value stands for, as UTF-8; nullopt when it is not one text: a list ("a, b"),
// "@Invalid()" or a typed value such as "@Variant(...)" or "@Rect(...)".
std::optional<std::string> DecodeIniString(std::string_view raw);

// The raw form of `text` (UTF-8) that DecodeIniString and QSettings both read back as `text`.
std::string EncodeIniString(std::string_view text);

// True when `raw` can be written after "key=" as it stands and read back as the same value: its
// quotes are closed, it does not end in an escaping backslash or an escaped line break, and
// nothing in it ends the line.
bool IsSelfContainedIniValue(std::string_view raw);

// UTF-16 helpers shared with the key escaping. Invalid UTF-8 bytes become U+FFFD each; a
// surrogate without its partner becomes '?'.
void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view units);

// Decodes the UTF-8 pieces of one value or name. Like QSettings it drops a byte order mark at
// the start of the first piece it decodes.
class IniTextDecoder {
public:
    void Append(std::string_view bytes, std::u16string& out);

private:
    bool m_started = false;
};

}  // namespace plat
