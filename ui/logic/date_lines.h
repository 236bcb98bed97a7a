#pragma once

#include <cstdint>
#include <string>

namespace uilogic {

// A service date: decimal text of seconds since 1970-01-01 00:00 UTC, read like the C library's
// decimal conversion (leading blanks, an optional sign, digits up to the first other character;
// 0 without digits) but into 64 bits, saturating at the ends of the range, so dates after 2038
// stay right.
int64_t ParseServiceSeconds(const std::string& text);

// `format` (strftime style) filled with the local time of `secondsText`. Empty when the time
// cannot be converted to local time or the line would be longer than 127 bytes.
std::string FormatDateLine(const std::string& format, const std::string& secondsText);

// The finish window's date text: string 119 with the transfer date when there is one, then
// string 120 with the store date when there is one. Each line ends with CR LF.
std::string MakeDatesText(const std::string& transferDate, const std::string& storeDate);

}  // namespace uilogic
