#pragma once

#include <iosfwd>
#include <optional>
#include <string>

namespace cli {

// Reads one line from `in` without its line end; nullopt at end of input.
std::optional<std::string> ReadLine(std::istream& in);

// Asks on the terminal with `prompt` and reads a line with echo switched off (restored
// afterwards, also when interrupted). nullopt when standard input is not a terminal.
std::optional<std::string> AskHidden(const std::string& prompt);

}  // namespace cli
