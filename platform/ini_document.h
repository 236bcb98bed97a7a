#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The INI file layout Qt's QSettings reads and writes: "[section]" headers, "key=value" lines,
// ';' comments, percent-escaped keys and sections, quoted values that may span lines.
namespace plat {

// A file's keys as full paths ("common/mailadrs"; a key outside any section has no section
// part) with their raw values, the text after '=' as it stands in the file (see ini_value.h).
struct IniDocument {
    // Unique keys in the order they first appear; a key given twice keeps its last value.
    std::vector<std::pair<std::string, std::string>> entries;
    // False when a section header has no closing ']' (QSettings then reports a format error).
    bool wellFormed = true;

    // The raw value of `key`, or nullptr.
    const std::string* Find(std::string_view key) const;
    // Replaces the raw value of `key`, or adds the key at the end.
    void Set(std::string_view key, std::string rawValue);
};

// Reads any text; never fails (what cannot be read as an entry is left out).
IniDocument ParseIni(std::string_view text);

// The file text for `doc`: keys grouped in sections by their part before the last '/', keys
// without one under "[General]". A raw value that could not stand on a line of its own is written
// anew from the text it stands for, or left out when it stands for none.
std::string FormatIni(const IniDocument& doc);

// Key and section names: '/' is written as '\', letters, digits, '.', '-' and '_' as they
// are, other characters up to U+00FF as %XX and the rest as %UXXXX (UTF-16 units).
std::string EscapeIniKey(std::string_view utf8);
std::string UnescapeIniKey(std::string_view raw);

}  // namespace plat
