#pragma once

// The text format of the stand-in's request records (request.txt in each request folder), shared
// by the stand-in and the test support that reads the records back.
//
// One item per line, tokens separated by single spaces. Every token is percent-encoded: bytes
// outside 0x21..0x7E and the bytes '%' and '~' become %XX; an empty token is written "~".
//
//   kind transfer|myfolder|log
//   id <identifier>
//   date <seconds since 1970>
//   mail <account mail address>
//   text <name> <value>                                        one per text part, wire order
//   file <name> <filename> <content type> <stored file> <size> one per file part, wire order
//
// <stored file> is a plain file name inside the request folder.

#include <string>
#include <string_view>
#include <vector>

namespace standin {

inline std::string encodeToken(std::string_view raw) {
    if (raw.empty()) {
        return "~";
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(raw.size());
    for (unsigned char c : raw) {
        if (c < 0x21 || c > 0x7E || c == '%' || c == '~') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

inline std::string decodeToken(std::string_view token) {
    if (token == "~") {
        return {};
    }
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        return -1;
    };
    std::string out;
    out.reserve(token.size());
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == '%' && i + 2 < token.size() && nibble(token[i + 1]) >= 0 &&
            nibble(token[i + 2]) >= 0) {
            out += static_cast<char>(nibble(token[i + 1]) * 16 + nibble(token[i + 2]));
            i += 2;
        } else {
            out += token[i];
        }
    }
    return out;
}

// Splits one record line into its decoded tokens.
inline std::vector<std::string> decodeLine(std::string_view line) {
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > start) {
            tokens.push_back(decodeToken(line.substr(start, end - start)));
        }
        start = end + 1;
    }
    return tokens;
}

inline std::string encodeLine(const std::vector<std::string>& tokens) {
    std::string line;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) {
            line += ' ';
        }
        line += encodeToken(tokens[i]);
    }
    return line;
}

}  // namespace standin
