#include "ui/logic/size_text.h"

#include "res/strings.h"

namespace {

constexpr uint64_t kKilo = 1024;
constexpr uint64_t kMega = 1024 * 1024;

uint64_t UnitDivisor(uint64_t size) {
    if (size > kMega) {
        return kMega;
    }
    if (size > kKilo) {
        return kKilo;
    }
    return 1;
}

}  // namespace

const char* GetSizeUnit(uint64_t size) {
    switch (UnitDivisor(size)) {
        case kMega:
            return "Mbyte";
        case kKilo:
            return "Kbyte";
        default:
            return "byte";
    }
}

double GetSizeValue(uint64_t size) {
    return static_cast<double>(size) / static_cast<double>(UnitDivisor(size));
}

namespace uilogic {

std::string FormatSizeValue(uint64_t size) {
    // size / d rounded to tenths, half up: q + floor(10 r / d + 1/2) / 10 with r < d <= 2^20,
    // so nothing overflows and ties (exact for these divisors) go away from zero.
    const uint64_t d = UnitDivisor(size);
    const uint64_t whole = size / d;
    const uint64_t rest = size % d;
    const uint64_t tenths = whole * 10 + (20 * rest + d) / (2 * d);
    return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

std::string FormatSize(uint64_t size) {
    return FormatSizeValue(size) + GetSizeUnit(size);
}

std::string FormatTotalSizeText(uint64_t total) {
    return FillIn(FillIn(LoadAppString(IDS_TOTAL_SIZE), "%3.1f", FormatSizeValue(total)), "%s",
                  GetSizeUnit(total));
}

}  // namespace uilogic
