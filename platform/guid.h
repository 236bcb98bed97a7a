#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace plat {

struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
};

// A new random GUID (version 4) from the kernel's random source; nullopt when it fails.
std::optional<Guid> NewGuid();

}  // namespace plat
