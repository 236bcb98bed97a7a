#include "platform/mime_sniffer.h"

#include <magic.h>

#include <memory>

namespace plat {

namespace {

struct MagicCloser {
    void operator()(magic_t m) const { magic_close(m); }
};
using UniqueMagic = std::unique_ptr<std::remove_pointer_t<magic_t>, MagicCloser>;

// libmagic handles are not thread-safe and loading the database takes a few milliseconds:
// one handle per thread, loaded at its first use.
magic_t ThreadMagic() {
    thread_local UniqueMagic handle = [] {
        UniqueMagic m(magic_open(MAGIC_MIME_TYPE | MAGIC_ERROR));
        if (m && magic_load(m.get(), nullptr) != 0) {
            m.reset();
        }
        return m;
    }();
    return handle.get();
}

}  // namespace

std::optional<std::u16string> SniffMimeType(const uint8_t* pData, size_t nLength) {
    magic_t magic = ThreadMagic();
    if (!magic) {
        return std::nullopt;
    }
    const char* type = magic_buffer(magic, pData, nLength);
    if (!type || !*type) {
        return std::nullopt;
    }
    // Type names are ASCII.
    std::u16string wide;
    for (const char* p = type; *p; ++p) {
        wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(*p)));
    }
    return wide;
}

}  // namespace plat
