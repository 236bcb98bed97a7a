#include "platform/codepage.h"

#include <errno.h>
#include <iconv.h>

#include <vector>

namespace plat {

namespace {

// iconv names; "CP932" keeps 0x5C trail bytes and the yen sign apart, "SHIFT_JIS" does not.
const char* IconvName(uint32_t codePage) {
    if (IsUtf8CodePage(codePage)) {
        return "UTF-8";
    }
    if (codePage == kCodePage932) {
        return "CP932";
    }
    return nullptr;
}

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Opening a converter loads its tables, and texts are converted a character at a time while
// they are walked: each thread keeps one converter per direction, reset before every use.
class ConverterCache {
public:
    ~ConverterCache() {
        for (const Entry& e : m_entries) {
            iconv_close(e.cd);
        }
    }

    iconv_t Get(const char* to, const char* from) {
        for (const Entry& e : m_entries) {
            if (e.to == to && e.from == from) {
                iconv(e.cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
                return e.cd;
            }
        }
        const iconv_t cd = iconv_open(to, from);
        if (cd != kNoConverter) {
            m_entries.push_back({to, from, cd});
        }
        return cd;
    }

private:
    struct Entry {
        std::string to;
        std::string from;
        iconv_t cd;
    };
    std::vector<Entry> m_entries;
};

// Converts the whole of `in` strictly: any invalid or incomplete sequence fails with errno set.
std::optional<std::string> Convert(const char* to, const char* from, const char* in, size_t size) {
    thread_local ConverterCache converters;
    const iconv_t cd = converters.Get(to, from);
    if (cd == kNoConverter) {
        return std::nullopt;
    }
    std::string out(size * 4 + 8, '\0');
    char* inPtr = const_cast<char*>(in);
    size_t inLeft = size;
    char* outPtr = out.data();
    size_t outLeft = out.size();
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

bool IsLeadByte(uint32_t codePage, uint8_t byte) {
    if (codePage == kCodePage932) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    return false;
}

std::optional<std::u16string> MultiByteToWide(uint32_t codePage, std::string_view text) {
    const char* from = IconvName(codePage);
    if (!from) {
        errno = EINVAL;
        return std::nullopt;
    }
    auto bytes = Convert("UTF-16LE", from, text.data(), text.size());
    if (!bytes) {
        return std::nullopt;
    }
    std::u16string wide(bytes->size() / 2, u'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<char16_t>(static_cast<uint8_t>((*bytes)[2 * i]) |
                                        (static_cast<uint8_t>((*bytes)[2 * i + 1]) << 8));
    }
    return wide;
}

std::optional<std::string> WideToMultiByte(uint32_t codePage, std::u16string_view text) {
    const char* to = IconvName(codePage);
    if (!to) {
        errno = EINVAL;
        return std::nullopt;
    }
    std::string bytes(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return Convert(to, "UTF-16LE", bytes.data(), bytes.size());
}

}  // namespace plat
