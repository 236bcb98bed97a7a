/*
 * Decodes and encodes the raw values of QSettings-style INI files and converts between UTF-8 and
 * UTF-16. Unescape turns a raw value into UTF-16 code units, handling quotes, list commas, blank
 * trimming and C-style escapes; an IniTextDecoder decodes its plain runs from UTF-8.
 * DecodeIniString then rejects lists and several typed forms, unwraps @ByteArray and @String, and
 * returns UTF-8. EncodeIniString marks, escapes and quotes text for Unescape to read back.
 * IsSelfContainedIniValue decides whether a raw value can be written unchanged on one line.
 */
#include "platform/ini_value.h"

#include <vector>

namespace plat {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Escapes that map to a single character; the four punctuation escapes stand for themselves.
std::optional<char16_t> SimpleEscape(char c) {
    switch (c) {
        case 'a':
            return u'\a';
        case 'b':
            return u'\b';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'v':
            return u'\v';
        case '"':
        case '?':
        case '\'':
        case '\\':
            return static_cast<char16_t>(c);
        default:
            return std::nullopt;
    }
}

struct Unescaped {
    std::u16string text;  // the value, or the last item of a list
    bool isList = false;
};

// Quotes group (and keep blanks and commas), a comma outside quotes separates list items,
// blanks around an unquoted item are dropped, and an escape the format does not know is
// dropped with its character. Numeric escapes are 16-bit code units, as QSettings reads them.
Unescaped Unescape(std::string_view raw) {
    Unescaped result;
    std::u16string& cur = result.text;
    bool inQuotes = false;
    bool quoted = false;    // the current item had quotes: its blanks all stay
    size_t keep = 0;        // blanks before this length came from escapes and stay
    bool chopAtEnd = true;  // a value cut short inside an escape keeps its blanks
    size_t i = 0;
    IniTextDecoder decoder;
    // Skips an item's leading blanks and moves keep to the current end, so blanks already in cur,
    // from escapes or quotes, survive chopBlanks.
    auto skipBlanks = [&] {
        while (i < raw.size() && IsBlank(raw[i])) {
            ++i;
        }
        keep = cur.size();
    };
    // Removes trailing blanks of an unquoted item, but never below keep, so blanks written as
    // escapes stay. Example: raw "  ab  " gives "ab", while "ab\t" keeps the tab.
    auto chopBlanks = [&] {
        while (!quoted && cur.size() > keep && (cur.back() == u' ' || cur.back() == u'\t')) {
            cur.pop_back();
        }
    };

    skipBlanks();
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            ++i;
            // A backslash as the last byte ends the value, and chopAtEnd false keeps its trailing
            // blanks.
            if (i >= raw.size()) {
                chopAtEnd = false;
                break;
            }
            const char e = raw[i++];
            if (const auto simple = SimpleEscape(e)) {
                cur += *simple;
            } else if (e == 'x') {
                if (i >= raw.size()) {
                    chopAtEnd = false;
                    break;
                }
                // "\x" without a hex digit after it produces nothing, and the next character is
                // read normally.
                if (HexDigit(raw[i]) >= 0) {
                    char16_t unit = 0;
                    // Takes every following hex digit, not a fixed count, into a 16-bit unit, so
                    // higher digits shift out. Examples: "\x41" gives 'A', "\x20ac" gives U+20AC
                    // and "\x12345" keeps 0x2345.
                    for (int d; i < raw.size() && (d = HexDigit(raw[i])) >= 0; ++i) {
                        unit = static_cast<char16_t>((unit << 4) | d);
                    }
                    cur += unit;
                }
            } else if (e >= '0' && e <= '7') {
                // Takes every following octal digit. Example: "\101" gives 1*64+0*8+1 = 65, 'A'.
                char16_t unit = static_cast<char16_t>(e - '0');
                for (; i < raw.size() && raw[i] >= '0' && raw[i] <= '7'; ++i) {
                    unit = static_cast<char16_t>((unit << 3) | (raw[i] - '0'));
                }
                cur += unit;
            } else if ((e == '\n' || e == '\r') && i < raw.size() &&
                       (raw[i] == '\n' || raw[i] == '\r') && raw[i] != e) {
                ++i;  // a continued line: the escaped line break goes, whichever pair it is
            }
            // Everything an escape produced counts as kept, so chopBlanks leaves it.
            keep = cur.size();
        } else if (c == '"') {
            ++i;
            quoted = true;
            // Quote marks are not copied. Once an item had quotes, its trailing blanks stay, and
            // after a closing quote the blanks before the next token are skipped.
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
            }
        } else if (c == ',' && !inQuotes) {
            // An unquoted comma ends an item, and the item is discarded, so only the last item
            // remains in result.text. isList makes DecodeIniString return nullopt.
            chopBlanks();
            result.isList = true;
            cur.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            // A plain run reaches up to the next backslash, quote or comma and is decoded as
            // UTF-8.
            size_t j = i + 1;
            while (j < raw.size() && raw[j] != '\\' && raw[j] != '"' && raw[j] != ',') {
                ++j;
            }
            decoder.Append(raw.substr(i, j - i), cur);
            i = j;
        }
    }
    if (chopAtEnd) {
        chopBlanks();
    }
    return result;
}

bool StartsWith(std::u16string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) {
        return false;
    }
    for (size_t k = 0; k < prefix.size(); ++k) {
        if (s[k] != static_cast<char16_t>(prefix[k])) {
            return false;
        }
    }
    return true;
}

// "@ByteArray(...)" holds bytes, one per code unit; they are read as UTF-8 text.
std::string BytesOf(std::u16string_view units) {
    std::string bytes;
    bytes.reserve(units.size());
    // Units above 0xFF cannot be bytes and become '?'. The bytes then pass through UTF-8 decoding,
    // so invalid sequences become U+FFFD before the conversion back to UTF-8.
    for (const char16_t u : units) {
        bytes += u <= 0xFF ? static_cast<char>(u) : '?';
    }
    std::u16string text;
    AppendUtf8AsUtf16(bytes, text);
    return Utf16ToUtf8(text);
}

// Lowercase hex without leading zeros: 0 gives "0" and 255 gives "ff".
void AppendHex(std::string& out, unsigned value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits;
    do {
        digits.insert(digits.begin(), kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    out += digits;
}

}  // namespace

// A bad lead byte, or a truncated or malformed sequence, adds one U+FFFD and advances a single
// byte, so the following bytes are read again. Two-byte overlong forms are excluded because the
// range starts at C2.
void AppendUtf8AsUtf16(std::string_view bytes, std::u16string& out) {
    size_t i = 0;
    while (i < bytes.size()) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        char32_t cp = 0;
        size_t len = 0;
        if (b0 < 0x80) {
            cp = b0;
            len = 1;
        } else if (b0 >= 0xC2 && b0 <= 0xDF) {
            cp = b0 & 0x1F;
            len = 2;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            cp = b0 & 0x0F;
            len = 3;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            cp = b0 & 0x07;
            len = 4;
        }
        bool ok = len != 0 && i + len <= bytes.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const auto b = static_cast<unsigned char>(bytes[i + k]);
            ok = (b & 0xC0) == 0x80;
            cp = (cp << 6) | (b & 0x3F);
        }
        if (ok && len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) {
            ok = false;  // overlong form or an encoded surrogate
        }
        if (ok && len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) {
            ok = false;
        }
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the high unit D800+(F600>>10) = D83D
        // and the low unit DC00+(F600&3FF) = DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
}

void IniTextDecoder::Append(std::string_view bytes, std::u16string& out) {
    // A byte order mark is dropped only on this decoder's first call, and only if that call starts
    // with one.
    if (!m_started && bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        bytes.remove_prefix(3);
    }
    m_started = true;
    AppendUtf8AsUtf16(bytes, out);
}

std::string Utf16ToUtf8(std::u16string_view units) {
    std::string out;
    out.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            // A high surrogate followed by a low one joins into one code point; an unpaired half
            // becomes '?'.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            out += '?';
            continue;
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Lists give nullopt. A value of the form "@Name(...)" is treated as typed: byte arrays and
// strings are unwrapped, while the other listed types and "@Invalid()" give nullopt. Any other
// text that starts with '@' stays text, and a leading "@@" loses one '@'.
std::optional<std::string> DecodeIniString(std::string_view raw) {
    const Unescaped value = Unescape(raw);
    if (value.isList) {
        return std::nullopt;
    }
    std::u16string_view s = value.text;
    if (!s.empty() && s.front() == u'@') {
        if (s.back() == u')') {
            if (StartsWith(s, "@ByteArray(")) {
                // 11 is the length of "@ByteArray(", and one more unit drops the closing ')'; 8
                // and 9 do the same for "@String(".
                return BytesOf(s.substr(11, s.size() - 12));
            }
            if (StartsWith(s, "@String(")) {
                return Utf16ToUtf8(s.substr(8, s.size() - 9));
            }
            for (const char* typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("}) {
                if (StartsWith(s, typed)) {
                    return std::nullopt;
                }
            }
            if (s == u"@Invalid()") {
                return std::nullopt;
            }
        }
        if (StartsWith(s, "@@")) {
            s.remove_prefix(1);
        }
    }
    return Utf16ToUtf8(s);
}

std::string EncodeIniString(std::string_view text) {
    std::string marked;
    // Text with a NUL is wrapped in @String(...), and text that starts with '@' gets a second '@',
    // so DecodeIniString reads either back as the same text.
    if (text.find('\0') != std::string_view::npos) {
        marked = "@String(" + std::string(text) + ")";
    } else if (!text.empty() && text.front() == '@') {
        marked = "@" + std::string(text);
    } else {
        marked = std::string(text);
    }

    std::string out;
    out.reserve(marked.size() + 2);
    bool needsQuotes = false;
    // After a numeric escape a following hex digit would be read as part of it.
    bool escapeHexDigit = false;
    for (size_t i = 0; i < marked.size(); ++i) {
        const char c = marked[i];
        const auto u = static_cast<unsigned char>(c);
        // These characters force quotes around the whole value instead of being escaped: NextLine
        // ends a line at an unquoted ';', and Unescape splits a list at an unquoted ','.
        if (c == ';' || c == ',' || c == '=') {
            needsQuotes = true;
        }
        // Example: NUL followed by '1' is written "\0\x31", because "\01" would read as one octal
        // escape. The flag stays set, so further hex digits are escaped as well.
        if (escapeHexDigit && HexDigit(c) >= 0) {
            out += "\\x";
            AppendHex(out, u);
            continue;
        }
        // A reader drops a byte order mark where its text decoding starts, which may be
        // anywhere after escapes: as an escape it always stays.
        if (std::string_view(marked).substr(i, 3) == "\xEF\xBB\xBF") {
            // U+FEFF as an escape covers all three bytes: i skips two more, and the loop skips the
            // third.
            out += "\\xfeff";
            escapeHexDigit = true;
            i += 2;
            continue;
        }
        escapeHexDigit = false;
        switch (c) {
            case '\0':
                out += "\\0";
                escapeHexDigit = true;
                break;
            case '\a':
                out += "\\a";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\v':
                out += "\\v";
                break;
            case '"':
            case '\\':
                out += '\\';
                out += c;
                break;
            default:
                // Other control bytes become \x with lowercase hex; for example, 0x1B gives
                // "\x1b".
                if (u < 0x20) {
                    out += "\\x";
                    AppendHex(out, u);
                    escapeHexDigit = true;
                } else {
                    out += c;  // UTF-8 goes out as it is
                }
        }
    }
    // Quotes also protect a leading or trailing space, which Unescape would otherwise trim.
    if (needsQuotes || (!out.empty() && (out.front() == ' ' || out.back() == ' '))) {
        out = '"' + out + '"';
    }
    return out;
}

// Returns false for an unquoted line break or ';', for unbalanced quotes, or for a backslash at
// the end or just before a final line break.
bool IsSelfContainedIniValue(std::string_view raw) {
    bool inQuotes = false;
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\') {
            // A backslash at the end, or before a final line break, would join the written
            // line's own line end to the value.
            if (++i >= raw.size() || (i + 1 == raw.size() && (raw[i] == '\r' || raw[i] == '\n'))) {
                return false;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        } else if (!inQuotes && (c == '\n' || c == '\r' || c == ';')) {
            return false;
        }
    }
    return !inQuotes;
}

}  // namespace plat
