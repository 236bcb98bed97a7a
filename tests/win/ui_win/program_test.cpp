// velkariuploader.exe itself, started as a user starts it: without an account it asks first and
// ends when declined; with one it shows the FILE window on top of the others, and ends with
// status 0 when that window is closed.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/settings.h"
#include "res/strings.h"
#include "tests/win/ui_win/window_shots.h"
#include "ui/win/wide_text.h"

namespace {

// The program as built (a Unix path: drive Z: under Wine).
std::wstring ProgramPath() {
    std::string path = VELKARI_PROGRAM;
    if (path.front() == '/') {
        path = "Z:" + path;
    }
    return winui::Widen(path);
}

// The top-level dialog of process `pid` captioned `caption`, waited for up to `ms`.
HWND AwaitDialog(DWORD pid, const wchar_t* caption, DWORD ms) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    do {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", caption); w != nullptr;
             w = FindWindowExW(nullptr, w, L"#32770", caption)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == pid && IsWindowVisible(w)) {
                return w;
            }
        }
    } while (MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT) != WAIT_FAILED &&
             GetTickCount64() < deadline);
    return nullptr;
}

// The program started as a user starts it; ended and closed by its caller.
class RunningProgram {
public:
    RunningProgram() {
        std::wstring command = L"\"" + ProgramPath() + L"\"";
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                 nullptr, &startup, &m_process) != FALSE;
    }
    ~RunningProgram() {
        if (started) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
                TerminateProcess(m_process.hProcess, 99);
            }
            CloseHandle(m_process.hThread);
            CloseHandle(m_process.hProcess);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    DWORD pid() const { return m_process.dwProcessId; }
    // The exit status once it ended within 30 s; nullopt otherwise.
    std::optional<DWORD> AwaitExit() const {
        if (WaitForSingleObject(m_process.hProcess, 30000) != WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD status = 1;
        GetExitCodeProcess(m_process.hProcess, &status);
        return status;
    }

    bool started = false;

private:
    PROCESS_INFORMATION m_process{};
};

// The account in the program's own key, put back as it was afterwards.
class ProgramAccount {
public:
    ProgramAccount() : m_mail(m_settings.MailAddress()), m_token(m_settings.AccessToken()) {}
    ~ProgramAccount() { m_settings.StoreAccount(m_mail, m_token); }
    bool Store(const std::string& mail, const std::string& token) const {
        return m_settings.StoreAccount(mail, token);
    }

private:
    plat::SettingsStore m_settings;
    std::string m_mail;
    std::string m_token;
};

TEST(Program, WalksIntoSetupWithoutAnAccountThenShowsTheFileWindowOnTop) {
    // The picture is written by WIC, a COM library.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    const ProgramAccount account;

    // No mail address: the program asks first (a real message box), and Cancel ends it.
    ASSERT_TRUE(account.Store("", ""));
    {
        RunningProgram program;
        ASSERT_TRUE(program.started);
        HWND box = AwaitDialog(program.pid(),
                               winui::Widen(LoadAppString(IDS_MESSAGE_BOX_CAPTION)).c_str(), 30000);
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(testwin::SaveWindowPng(box, "program-first-run"));
        SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
        EXPECT_EQ(program.AwaitExit(), std::optional<DWORD>(0));
    }

    // A mail address (even without a token): straight to the FILE window, on top.
    ASSERT_TRUE(account.Store("user@example.jp", ""));
    {
        RunningProgram program;
        ASSERT_TRUE(program.started);
        HWND window = AwaitDialog(program.pid(), L"VelkariUP", 30000);
        ASSERT_NE(window, nullptr);
        EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(GetDlgItem(window, 1001), nullptr);
        EXPECT_TRUE(testwin::SaveWindowPng(window, "program-file-window"));
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(program.AwaitExit(), std::optional<DWORD>(0));
    }
    CoUninitialize();
}

}  // namespace
