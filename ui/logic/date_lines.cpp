/*
 * Turns second counts sent by the service into local date lines. ParseServiceSeconds reads a
 * signed decimal leniently and clamps it to the int64 range; FormatDateLine checks that it fits
 * time_t, converts it to local time and formats it with strftime into at most 127 bytes.
 * MakeDatesText joins the transfer and store lines for whichever dates are present, and any
 * failure gives an empty line rather than an error.
 */
#include "ui/logic/date_lines.h"

#include <cctype>
#include <ctime>
#include <limits>

#include "platform/local_time.h"
#include "res/strings.h"

namespace uilogic {

namespace {
constexpr size_t kMaxDateLineBytes = 127;
}  // namespace

// Leading whitespace and one sign are skipped and reading stops at the first non-digit, so "12abc"
// gives 12 and "" or "abc" give 0.
int64_t ParseServiceSeconds(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a negative number, whose range is one larger, then negated when positive.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t value = 0;
    bool saturated = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Checked before multiplying that value * 10 - digit stays at or above kMin: with value =
        // kMin / 10 and digit 9 it would fall below, so the result saturates, while digit 8 lands
        // exactly on kMin.
        if (value < (kMin + digit) / 10) {
            saturated = true;
            break;
        }
        value = value * 10 - digit;
    }
    if (saturated) {
        return negative ? kMin : std::numeric_limits<int64_t>::max();
    }
    if (negative) {
        return value;
    }
    // kMin arises here only from exactly 9223372036854775808, whose positive value does not fit,
    // so it clamps to the maximum.
    return value == kMin ? std::numeric_limits<int64_t>::max() : -value;
}

std::string FormatDateLine(const std::string& format, const std::string& secondsText) {
    const int64_t seconds = ParseServiceSeconds(secondsText);
    // Only where time_t is narrower than 64 bits can the value be out of range; there it gives an
    // empty line.
    if constexpr (sizeof(time_t) < sizeof(int64_t)) {
        if (seconds < std::numeric_limits<time_t>::min() ||
            seconds > std::numeric_limits<time_t>::max()) {
            return {};
        }
    }
    const time_t time = static_cast<time_t>(seconds);
    std::tm local{};
    if (!plat::ToLocalTime(time, local)) {
        return {};
    }
    char buffer[kMaxDateLineBytes + 1];
    // A result longer than 127 bytes therefore comes back as an empty line, not a cut one.
    const size_t length = std::strftime(buffer, sizeof buffer, format.c_str(), &local);
    // strftime gives 0 when the result (with its NUL) does not fit.
    return std::string(buffer, length);
}

// An empty date adds nothing, and a date that fails to format adds an empty string; the two lines
// are joined with no separator of their own.
std::string MakeDatesText(const std::string& transferDate, const std::string& storeDate) {
    std::string text;
    if (!transferDate.empty()) {
        text += FormatDateLine(LoadAppString(IDS_TRANSFER_DATE), transferDate);
    }
    if (!storeDate.empty()) {
        text += FormatDateLine(LoadAppString(IDS_STORE_DATE), storeDate);
    }
    return text;
}

}  // namespace uilogic
