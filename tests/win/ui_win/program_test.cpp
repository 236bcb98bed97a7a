// velkariuploader.exe itself: started as a user starts it, it shows the FILE window on top of
// the others, and ends with status 0 when that window is closed.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <string>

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

TEST(Program, ShowsTheFileWindowOnTopAndEndsWhenItCloses) {
    // The picture is written by WIC, a COM library.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    std::wstring command = L"\"" + ProgramPath() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    HWND window = AwaitDialog(process.dwProcessId, L"VelkariUP", 30000);
    EXPECT_NE(window, nullptr);
    if (window != nullptr) {
        EXPECT_NE(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        EXPECT_NE(GetDlgItem(window, 1001), nullptr);
        EXPECT_TRUE(testwin::SaveWindowPng(window, "program-file-window"));
        PostMessageW(window, WM_CLOSE, 0, 0);
    }
    ASSERT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    DWORD status = 1;
    GetExitCodeProcess(process.hProcess, &status);
    EXPECT_EQ(status, 0u);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CoUninitialize();
}

}  // namespace
