/*
 * Renders one progress line. The percentage, clamped to 0-100, fills a 24-character bar with '#'
 * and '.', followed by a three-wide percentage and the transfer figures. For example, 50 gives 12
 * '#' and 12 '.'.
 */
#include "app/cli/progress_line.h"

#include <algorithm>
#include <cstdio>

namespace cli {

std::string RenderProgressLine(const std::string& label, int percent,
                               const uilogic::TransferFigures& figures) {
    constexpr int kWidth = 24;
    percent = std::clamp(percent, 0, 100);
    const int filled = percent * kWidth / 100;
    std::string line =
        label + " [" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] ";
    char pct[8];
    std::snprintf(pct, sizeof pct, "%3d%%", percent);
    return line + pct + "  " + uilogic::FormatTransferLine(figures);
}

}  // namespace cli
