#include "app/cli/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <iostream>

namespace cli {

std::optional<std::string> ReadLine(std::istream& in) {
    std::string line;
    if (!std::getline(in, line)) {
        return std::nullopt;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

namespace {

// The terminal settings to put back if Ctrl-C ends the program at the hidden prompt.
termios g_savedTerminal{};

void RestoreTerminalAndDie(int sig) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

}  // namespace

std::optional<std::string> AskHidden(const std::string& prompt) {
    if (!::isatty(STDIN_FILENO)) {
        return std::nullopt;
    }
    std::cerr << prompt << std::flush;
    termios saved{};
    const bool haveTerm = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    struct sigaction previous[2]{};
    const int signals[2] = {SIGINT, SIGTERM};
    if (haveTerm) {
        g_savedTerminal = saved;
        struct sigaction restore {};
        restore.sa_handler = RestoreTerminalAndDie;
        sigemptyset(&restore.sa_mask);
        for (int i = 0; i < 2; ++i) {
            ::sigaction(signals[i], &restore, &previous[i]);
        }
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    auto line = ReadLine(std::cin);
    if (haveTerm) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        for (int i = 0; i < 2; ++i) {
            ::sigaction(signals[i], &previous[i], nullptr);
        }
    }
    std::cerr << "\n";
    return line;
}

}  // namespace cli
