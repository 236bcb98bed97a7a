#pragma once

#include <string>

#include "ui/logic/transfer_rate.h"

namespace cli {

// One line of the terminal progress display: bar and percentage, then the figures as the
// progress window shows them (bytes, speed, time left).
std::string RenderProgressLine(const std::string& label, int percent,
                               const uilogic::TransferFigures& figures);

}  // namespace cli
