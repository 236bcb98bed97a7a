/*
 * Reads a line from a stream with a trailing carriage return dropped, and asks for hidden input by
 * prompting on standard error and reading standard input while terminal echo is off.
 */
#include "app/cli/terminal.h"

#include <iostream>

#include "platform/console.h"

namespace cli {

std::optional<std::string> ReadLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    // Only one '\r' is removed, so a CRLF line reads the same as an LF line.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

std::optional<std::string> AskHidden(const std::string& prompt) {
    if (!plat::StandardInputIsTerminal()) {
        return std::nullopt;
    }
    std::cerr << prompt << std::flush;
    std::optional<std::string> line;
    {
        const plat::TerminalEchoOff quiet;
        line = ReadLine(std::cin);
    }
    // Enter was not echoed, so this newline moves the cursor past the prompt.
    std::cerr << "\n";
    return line;
}

}  // namespace cli
