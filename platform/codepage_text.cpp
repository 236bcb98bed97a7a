/*
 * Measures characters in byte strings by code page. UTF-8 sequences are checked strictly: no
 * overlong forms, no surrogates and nothing above U+10FFFF. For other code pages, a lead byte
 * followed by a non-zero byte counts as two bytes. CharLength falls back to one byte for anything
 * it cannot read, so a walk always moves forward, while IsValidUtf8 rejects the text at the first
 * bad sequence.
 */
#include "platform/codepage.h"

// What the code pages mean to a text walked byte by byte: the same on every system.
namespace plat {

namespace {

// Returns 0 for an invalid or truncated sequence. The text must not be empty, because byte 0 is
// read unchecked. Example: E2 82 AC gives 3, while E0 80 80 gives 0 because its second byte is
// below A0.
size_t Utf8SequenceLength(std::string_view text) {
    const auto b = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const auto cont = [&](size_t i) { return i < text.size() && (b(i) & 0xC0) == 0x80; };
    const uint8_t c = b(0);
    if (c < 0x80) {
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        return cont(1) ? 2 : 0;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) {
            return 0;
        }
        if ((c == 0xE0 && b(1) < 0xA0) || (c == 0xED && b(1) >= 0xA0)) {
            return 0;  // overlong, or a surrogate
        }
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) {
            return 0;
        }
        if ((c == 0xF0 && b(1) < 0x90) || (c == 0xF4 && b(1) >= 0x90)) {
            return 0;  // overlong, or above U+10FFFF
        }
        return 4;
    }
    return 0;
}

}  // namespace

bool IsUtf8CodePage(uint32_t codePage) {
    return codePage == kCodePageSystem || codePage == kCodePageUtf8;
}

size_t CharLength(uint32_t codePage, std::string_view text) {
    // An empty text still counts as one, so a caller that steps by the result never stalls.
    if (text.empty()) {
        return 1;
    }
    if (IsUtf8CodePage(codePage)) {
        const size_t n = Utf8SequenceLength(text);
        return n == 0 ? 1 : n;
    }
    // A lead byte, as IsLeadByte judges it, pairs with the next byte unless that byte is missing
    // or NUL.
    if (IsLeadByte(codePage, static_cast<uint8_t>(text[0])) && text.size() >= 2 && text[1] != 0) {
        return 2;
    }
    return 1;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        const size_t n = Utf8SequenceLength(text);
        if (n == 0) {
            return false;
        }
        text.remove_prefix(n);
    }
    return true;
}

}  // namespace plat
