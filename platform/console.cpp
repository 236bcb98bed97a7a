/*
 * POSIX version of the console helpers. TerminalEchoOff keeps the saved terminal settings in
 * file-level globals. It points SIGINT and SIGTERM at a handler that puts those settings back
 * before ending, and its destructor restores both the settings and the earlier handlers.
 * OnInterrupt replaces SIGINT's handler outright.
 */
#include "platform/console.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>

namespace plat {

bool StandardInputIsTerminal() {
    return ::isatty(STDIN_FILENO) == 1;
}

bool StandardErrorIsTerminal() {
    return ::isatty(STDERR_FILENO) == 1;
}

namespace {

// The terminal settings to put back if Ctrl-C ends the program while the echo is off.
termios g_savedTerminal{};
bool g_haveTerminal = false;
struct sigaction g_previous[2]{};
constexpr int kSignals[2] = {SIGINT, SIGTERM};

// Restores the saved settings, resets the signal to its default action and raises it again, so the
// process still ends as that signal demands.
void RestoreTerminalAndDie(int sig) {
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void (*g_interruptHandler)() = nullptr;

void OnSigint(int) {
    g_interruptHandler();
}

}  // namespace

TerminalEchoOff::TerminalEchoOff() {
    termios saved{};
    // Without a terminal on standard input, nothing is changed and the destructor does nothing.
    g_haveTerminal = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (!g_haveTerminal) {
        return;
    }
    g_savedTerminal = saved;
    struct sigaction restore {};
    restore.sa_handler = RestoreTerminalAndDie;
    sigemptyset(&restore.sa_mask);
    // The earlier handlers are kept in g_previous so that the destructor can reinstall them.
    for (int i = 0; i < 2; ++i) {
        ::sigaction(kSignals[i], &restore, &g_previous[i]);
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
}

TerminalEchoOff::~TerminalEchoOff() {
    if (!g_haveTerminal) {
        return;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    for (int i = 0; i < 2; ++i) {
        ::sigaction(kSignals[i], &g_previous[i], nullptr);
    }
}

void OnInterrupt(void (*handler)()) {
    g_interruptHandler = handler;
    struct sigaction sa {};
    sa.sa_handler = OnSigint;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGINT, &sa, nullptr);
}

void ExitNow(int code) {
    ::_exit(code);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // Skips argv[0]; with argc 0 the range is empty.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void PrepareConsoleOutput() {}

}  // namespace plat
