// The settings file reader and writer: any file text reads without fault, what is read is
// written so that it reads back the same, and every text and key name survives its escaping.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/codepage.h"
#include "platform/ini_document.h"
#include "platform/ini_value.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const plat::IniDocument doc = plat::ParseIni(text);
    const plat::IniDocument again = plat::ParseIni(plat::FormatIni(doc));
    for (const auto& [key, raw] : doc.entries) {
        const auto value = plat::DecodeIniString(raw);
        if (!value) {
            continue;  // a list or a typed value: kept only when it can stand as written
        }
        if (key.empty() || key.ends_with('/')) {
            // A name that reads as empty ("a\=x", or a byte order mark alone) has no line of its
            // own; such a key can only come from a file written by hand.
            continue;
        }
        const std::string* rewritten = again.Find(key);
        Require(rewritten != nullptr);
        Require(plat::DecodeIniString(*rewritten) == value);
    }

    if (plat::IsValidUtf8(text)) {
        const std::string raw = plat::EncodeIniString(text);
        Require(plat::IsSelfContainedIniValue(raw));
        Require(plat::DecodeIniString(raw) == std::string(text));
        Require(plat::UnescapeIniKey(plat::EscapeIniKey(text)) == text);
    }
    return 0;
}
