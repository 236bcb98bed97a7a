/*
 * Parses and writes QSettings-style INI text. ParseIni strips a UTF-8 byte order mark and pulls
 * logical lines through NextLine. It tracks the current section as a "section/" prefix and stores
 * each key with its raw, still escaped value; a hash index from key to position in entries lets a
 * repeated key update in place. FormatIni goes the other way: it groups keys into sections by the
 * part before their last '/', in the order they were first seen, and rewrites raw values that
 * cannot stand alone through the value codec. EscapeIniKey and UnescapeIniKey convert names
 * through UTF-16 code units.
 */
#include "platform/ini_document.h"

#include <unordered_map>

#include "platform/ini_value.h"

namespace plat {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds case for ASCII letters only; all other bytes compare exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// Returns -1 if any character is not a hex digit, and an empty string gives 0. Example: "1F" gives
// 1*16+15 = 31.
int HexValue(std::string_view digits) {
    int value = 0;
    for (const char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9') {
            d = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            d = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            d = c - 'A' + 10;
        }
        if (d < 0) {
            return -1;
        }
        value = value * 16 + d;
    }
    return value;
}

struct Line {
    std::string_view text;
    // An offset from the start of the line, not from the start of the text.
    size_t equals = std::string_view::npos;  // first '=' outside quotes
};

// The next logical line from `pos`. A line ends at a line break or a ';' outside quotes; a
// quoted part and an escaped line break carry it over the break. Lines that begin with ';'
// are comments and are skipped.
bool NextLine(std::string_view text, size_t& pos, Line& line) {
    // Skips blanks and whole comment lines until a line starts with something else; returns false
    // at the end of the text.
    for (;;) {
        while (pos < text.size() && IsSpace(text[pos])) {
            ++pos;
        }
        if (pos >= text.size()) {
            return false;
        }
        if (text[pos] != ';') {
            break;
        }
        while (pos < text.size() && text[pos] != '\n' && text[pos] != '\r') {
            ++pos;
        }
    }
    const size_t start = pos;
    line.equals = std::string_view::npos;
    bool inQuotes = false;
    size_t i = start;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        // Only the first '=' is recorded; any later one stays in the value.
        if (c == '=' && !inQuotes && line.equals == std::string_view::npos) {
            line.equals = i - start;
        } else if ((c == '\n' || c == '\r' || c == ';') && !inQuotes) {
            break;
        } else if (c == '\\' && i + 1 < text.size()) {
            ++i;
            const char next = text[i];
            if (i + 1 < text.size() && (next == '\n' || next == '\r') &&
                (text[i + 1] == '\n' || text[i + 1] == '\r') && text[i + 1] != next) {
                ++i;
            }
        } else if (c == '"') {
            inQuotes = !inQuotes;
        }
    }
    // pos stops on the terminator itself. The next call skips a line break as a blank, or treats a
    // ';' as the start of a comment, so the rest of that line is dropped.
    pos = i;
    line.text = text.substr(start, i - start);
    return true;
}

}  // namespace

// Linear search with exact, case-sensitive comparison.
const std::string* IniDocument::Find(std::string_view key) const {
    for (const auto& [k, v] : entries) {
        if (k == key) {
            return &v;
        }
    }
    return nullptr;
}

void IniDocument::Set(std::string_view key, std::string rawValue) {
    for (auto& [k, v] : entries) {
        if (k == key) {
            v = std::move(rawValue);
            return;
        }
    }
    entries.emplace_back(std::string(key), std::move(rawValue));
}

IniDocument ParseIni(std::string_view text) {
    IniDocument doc;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    std::unordered_map<std::string, size_t> index;
    std::string prefix;  // "" or "section/"
    size_t pos = 0;
    Line line;
    while (NextLine(text, pos, line)) {
        // line.text is never empty: NextLine starts it on a character that is not a blank or ';'.
        if (line.text.front() == '[') {
            size_t close = line.text.find(']');
            // Without ']', the rest of the line is taken as the name and the document is marked
            // not well formed.
            if (close == std::string_view::npos) {
                doc.wellFormed = false;
                close = line.text.size();
            }
            const std::string_view name = Trim(line.text.substr(1, close - 1));
            // "[General]" in any case is the top level. "[%general]" names a real section called
            // "general", which matches how FormatIni writes one.
            if (EqualsNoCase(name, "general")) {
                prefix.clear();
            } else if (EqualsNoCase(name, "%general")) {
                prefix = std::string(name.substr(1)) + "/";
            } else {
                prefix = UnescapeIniKey(name) + "/";
            }
            continue;
        }
        // Lines without '=' are dropped.
        if (line.equals == std::string_view::npos) {
            continue;
        }
        const std::string_view rawKey = Trim(line.text.substr(0, line.equals));
        if (rawKey.empty()) {
            continue;
        }
        // Kept as written: QSettings does not tidy "a//b" or "a/" either, so such keys stay
        // apart from "a/b" and "a".
        std::string key = prefix + UnescapeIniKey(rawKey);
        std::string value(line.text.substr(line.equals + 1));
        // A repeated key overwrites the earlier value but keeps its first position.
        if (const auto it = index.find(key); it != index.end()) {
            doc.entries[it->second].second = std::move(value);
        } else {
            index.emplace(key, doc.entries.size());
            doc.entries.emplace_back(std::move(key), std::move(value));
        }
    }
    return doc;
}

std::string FormatIni(const IniDocument& doc) {
    // A key goes into the section named by its part before the last '/'; keys without one go
    // first, under "[General]". (An empty section name is written "[]".)
    struct Group {
        std::string header;
        std::string body;
    };
    // Group 0 is always [General]; other sections are appended in the order their first key
    // appears.
    std::vector<Group> groups{{"[General]", ""}};
    std::unordered_map<std::string, size_t> bySection;
    for (const auto& [key, raw] : doc.entries) {
        std::string value;
        // A self-contained raw value is copied unchanged. Any other value is decoded and encoded
        // anew, and a value that decodes to nothing, such as a list or a typed value, drops its
        // key.
        if (IsSelfContainedIniValue(raw)) {
            value = raw;
        } else if (const auto text = DecodeIniString(raw)) {
            value = EncodeIniString(*text);
        } else {
            continue;
        }
        const size_t slash = key.rfind('/');
        size_t group = 0;
        if (slash != std::string::npos) {
            // Example: key "a/b/c" goes into section "a/b", written "[a\b]" by EscapeIniKey, with
            // the line "c=...".
            const std::string section = key.substr(0, slash);
            const auto [it, added] = bySection.emplace(section, groups.size());
            if (added) {
                // A section called "general" in any case gets a '%', so ParseIni does not read it
                // back as the top level.
                groups.push_back({EqualsNoCase(section, "general")
                                      ? "[%" + section + "]"
                                      : "[" + EscapeIniKey(section) + "]",
                                  ""});
            }
            group = it->second;
        }
        const std::string_view name = slash == std::string::npos
                                          ? std::string_view(key)
                                          : std::string_view(key).substr(slash + 1);
        groups[group].body += EscapeIniKey(name) + "=" + value + "\n";
    }
    std::string out;
    for (const auto& group : groups) {
        // Empty groups, including [General] when every key has a section, are skipped; sections
        // are separated by a blank line.
        if (group.body.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += "\n";
        }
        out += group.header + "\n" + group.body;
    }
    return out;
}

// Works on UTF-16 units, so a character above U+FFFF becomes two %U escapes, one per surrogate.
// Examples: U+00E9 gives "%E9" and U+20AC gives "%U20AC".
std::string EscapeIniKey(std::string_view utf8) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::u16string units;
    AppendUtf8AsUtf16(utf8, units);
    std::string out;
    for (const char16_t u : units) {
        if (u == u'/') {
            out += '\\';
        } else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') ||
                   (u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'_') {
            out += static_cast<char>(u);
        } else if (u <= 0xFF) {
            out += '%';
            out += kDigits[u >> 4];
            out += kDigits[u & 0xF];
        } else {
            out += "%U";
            // Four hex digits, from the highest nibble down.
            for (int shift = 12; shift >= 0; shift -= 4) {
                out += kDigits[(u >> shift) & 0xF];
            }
        }
    }
    return out;
}

// '\' stands for '/'. %UXXXX is tried first, then %XX, and a '%' without valid hex after it stays
// as text. Plain runs go through one decoder, so a byte order mark at the start of the first plain
// run is dropped.
std::string UnescapeIniKey(std::string_view raw) {
    std::u16string out;
    IniTextDecoder decoder;
    size_t i = 0;
    while (i < raw.size()) {
        const char c = raw[i];
        if (c == '\\') {
            out += u'/';
            ++i;
        } else if (c == '%') {
            int unit = -1;
            // Example: "%U20AC" yields U+20AC and advances 6, "%41" yields 'A' and advances 3, and
            // "%G1" leaves the '%' as text.
            if (raw.substr(i + 1, 1) == "U" && raw.size() >= i + 6) {
                unit = HexValue(raw.substr(i + 2, 4));
                if (unit >= 0) {
                    i += 6;
                }
            }
            if (unit < 0 && raw.size() >= i + 3) {
                unit = HexValue(raw.substr(i + 1, 2));
                if (unit >= 0) {
                    i += 3;
                }
            }
            if (unit < 0) {
                out += u'%';
                ++i;
            } else {
                // Units are collected as UTF-16, so escaped surrogate halves can pair up when
                // converted back to UTF-8.
                out += static_cast<char16_t>(unit);
            }
        } else {
            size_t j = i + 1;
            while (j < raw.size() && raw[j] != '\\' && raw[j] != '%') {
                ++j;
            }
            decoder.Append(raw.substr(i, j - i), out);
            i = j;
        }
    }
    return Utf16ToUtf8(out);
}

}  // namespace plat
