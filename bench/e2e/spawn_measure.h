#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct RunResult {
    int status = -1;        // exit status, or 128 + signal
    double seconds = 0;     // wall time
    double cpuSeconds = 0;  // user and system time of the child
    long maxRssKiB = 0;     // peak resident set of the child
};

// Runs a program to its end with `stdinFile` as standard input (if given), its output
// discarded, and measures wall time, CPU time and peak RSS of that child alone.
RunResult RunMeasured(const std::vector<std::string>& argv,
                      const std::map<std::string, std::string>& env,
                      const std::optional<std::string>& stdinFile = std::nullopt);

}  // namespace bench
