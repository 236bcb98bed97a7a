#include "app/cli/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace cli {

namespace {

std::string Bytes(double n) {
    char buf[32];
    if (n >= 1024.0 * 1024.0) {
        std::snprintf(buf, sizeof buf, "%.1fMB", n / (1024.0 * 1024.0));
    } else if (n >= 1024.0) {
        std::snprintf(buf, sizeof buf, "%.1fKB", n / 1024.0);
    } else {
        std::snprintf(buf, sizeof buf, "%.0fB", n);
    }
    return buf;
}

std::string Duration(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
    return buf;
}

}  // namespace

std::string RenderProgressLine(const std::string& label, int percent, uint64_t bytesDone,
                               uint64_t bytesTotal, double elapsedSeconds) {
    constexpr int kWidth = 24;
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * kWidth / 100;
    std::string line =
        label + " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
    char pct[8];
    std::snprintf(pct, sizeof pct, "%3d%%", percent);
    line += pct;
    line +=
        "  " + Bytes(static_cast<double>(bytesDone)) + "/" + Bytes(static_cast<double>(bytesTotal));
    if (elapsedSeconds > 0.2 && bytesDone > 0) {
        const double speed = static_cast<double>(bytesDone) / elapsedSeconds;
        line += "  " + Bytes(speed) + "/s";
        if (bytesDone < bytesTotal) {
            line += "  " + Duration(static_cast<double>(bytesTotal - bytesDone) / speed) + " left";
        }
    }
    return line;
}

}  // namespace cli
