#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// The content type libmagic names for the first bytes of a file ("image/png", ...), as UTF-16;
// nullopt when it cannot tell. One libmagic handle per thread, loaded at first use.
std::optional<std::u16string> SniffMimeType(const uint8_t* pData, size_t nLength);

}  // namespace plat
