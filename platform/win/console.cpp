// <windows.h> first: the other system headers build on it.
#include <windows.h>

#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "platform/console.h"
#include "platform/win/wide_text.h"

namespace plat {

namespace {

bool IsConsole(DWORD stdHandle) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(stdHandle), &mode) != FALSE;
}

// The console mode to put back if Ctrl-C ends the program while the echo is off.
std::atomic<DWORD> g_savedInputMode{0};
std::atomic<bool> g_echoOff{false};

std::atomic<void (*)()> g_interruptHandler{nullptr};

BOOL WINAPI OnConsoleControl(DWORD event) {
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
        if (auto handler = g_interruptHandler.load()) {
            handler();
            return TRUE;
        }
    }
    // Closing the window, logging off, or Ctrl-C with no handler: the program ends; the echo
    // comes back first.
    if (g_echoOff.load()) {
        ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), g_savedInputMode.load());
    }
    return FALSE;
}

}  // namespace

bool StandardInputIsTerminal() {
    return IsConsole(STD_INPUT_HANDLE);
}

bool StandardErrorIsTerminal() {
    return IsConsole(STD_ERROR_HANDLE);
}

TerminalEchoOff::TerminalEchoOff() {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!::GetConsoleMode(input, &mode)) {
        return;
    }
    g_savedInputMode.store(mode);
    g_echoOff.store(true);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
    ::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
}

TerminalEchoOff::~TerminalEchoOff() {
    if (!g_echoOff.exchange(false)) {
        return;
    }
    ::SetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), g_savedInputMode.load());
}

void OnInterrupt(void (*handler)()) {
    g_interruptHandler.store(handler);
    ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

void ExitNow(int code) {
    ::_exit(code);
}

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!wide) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) {
        args.push_back(win::Narrow(wide[i]));
    }
    ::LocalFree(wide);
    return args;
}

void PrepareConsoleOutput() {
    ::SetConsoleOutputCP(CP_UTF8);
}

}  // namespace plat
