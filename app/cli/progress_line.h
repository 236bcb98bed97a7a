#pragma once

#include <cstdint>
#include <string>

namespace cli {

// One line of the terminal progress display: bar, percentage, bytes, speed and time left.
// `elapsedSeconds` counts from the start of the request's value bytes.
std::string RenderProgressLine(const std::string& label, int percent, uint64_t bytesDone,
                               uint64_t bytesTotal, double elapsedSeconds);

}  // namespace cli
