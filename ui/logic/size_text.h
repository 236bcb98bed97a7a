#pragma once

#include <cstdint>
#include <string>

// Size display shared by every place that shows a byte count: "%3.1f" followed directly by
// the unit. Above 1,048,576 bytes "Mbyte", above 1,024 "Kbyte", otherwise "byte" (the
// comparisons are strict: 1,024 bytes is "1024.0byte").

// "Mbyte", "Kbyte" or "byte".
const char* GetSizeUnit(uint64_t size);

// The count in the unit GetSizeUnit names.
double GetSizeValue(uint64_t size);

namespace uilogic {

// The value with one decimal, rounded half away from zero, without the unit: "2.5".
// Computed on the exact byte count, so 1,280 bytes gives "1.3" and the text does not depend on
// the C locale's decimal point.
std::string FormatSizeValue(uint64_t size);

// Value and unit: "2.5Mbyte".
std::string FormatSize(uint64_t size);

// String 110 filled with the total: "2.5Mbyteのファイルが選択されています。".
std::string FormatTotalSizeText(uint64_t total);

}  // namespace uilogic
