#pragma once

#include <string>
#include <vector>

// What a command-line program needs of its terminal and its process.
namespace plat {

// Whether standard input or standard error is a terminal (a console window on Windows).
bool StandardInputIsTerminal();
bool StandardErrorIsTerminal();

// Switches the terminal's echo of standard input off while it lives. If Ctrl-C or a request to
// terminate ends the program meanwhile, the echo is put back first.
class TerminalEchoOff {
public:
    TerminalEchoOff();
    ~TerminalEchoOff();
    TerminalEchoOff(const TerminalEchoOff&) = delete;
    TerminalEchoOff& operator=(const TerminalEchoOff&) = delete;
};

// Calls `handler` on every Ctrl-C (on Windows also Ctrl-Break) instead of ending the program. It
// runs in a signal handler (Linux) or on a thread of its own (Windows): it may only use lock-free
// atomics and ExitNow.
void OnInterrupt(void (*handler)());

// Ends the process at once with `code`: no destructors, no exit handlers, no flushing.
[[noreturn]] void ExitNow(int code);

// The arguments after the program's name, as UTF-8 (on Windows taken from the system's UTF-16
// command line, whatever the ANSI code page; elsewhere `argv` as it is).
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Prepares standard output and error for the program's UTF-8 texts (on Windows the console's
// output code page becomes UTF-8; nothing elsewhere).
void PrepareConsoleOutput();

}  // namespace plat
