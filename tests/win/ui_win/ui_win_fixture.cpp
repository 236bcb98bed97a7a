/*
 * Sets up and tears down what each window test shares. The constructor makes a registry key for
 * this process and test, starts COM for the thread, registers the standard and progress control
 * classes, and installs hooks that record message boxes and pass modal dialogs to onModal. The
 * destructor puts the earlier hooks back, deletes the key tree, and calls CoUninitialize only when
 * COM started.
 */
#include "tests/win/ui_win/ui_win_fixture.h"

#include <commctrl.h>
#include <objbase.h>

#include "ui/win/wide_text.h"

namespace testwin {

namespace {

constexpr const char* kTestRoot = "Software\\Quillmark\\velkariuploader-test";

// The process id and the test name together keep tests in separate processes, and tests that
// follow each other, from sharing one account key.
std::string TestKey() {
    return std::string(kTestRoot) + "\\" + std::to_string(GetCurrentProcessId()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

}  // namespace

WindowTest::WindowTest()
    : m_key(TestKey()),
      m_settings("HKEY_CURRENT_USER\\" + m_key),
      m_com(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    m_oldMessageHook =
        winui::SetMessageBoxHook([this](int type, const std::string& text, const std::string& d) {
            messages.push_back({type, text, d});
            // Each box counts as answered with OK, so code that branches on the answer takes its
            // OK path.
            return IDOK;
        });
    m_oldModalHook = winui::SetModalDialogHook([this](HWND dialog, int templateId) {
        if (onModal) {
            onModal(dialog, templateId);
        } else {
            EndDialog(dialog, IDCANCEL);
        }
    });
}

WindowTest::~WindowTest() {
    winui::SetModalDialogHook(std::move(m_oldModalHook));
    winui::SetMessageBoxHook(std::move(m_oldMessageHook));
    RegDeleteTreeA(HKEY_CURRENT_USER, m_key.c_str());
    if (SUCCEEDED(m_com)) {
        CoUninitialize();
    }
}

std::string WindowTest::TextOf(HWND window) {
    // One extra character leaves room for the null that GetWindowTextW writes; the string is then
    // cut to the count actually copied.
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return winui::Narrow(text);
}

void WindowTest::Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

void WindowTest::StoreAccount() const {
    ASSERT_TRUE(m_settings.StoreAccount("user@example.jp", "token"));
}

}  // namespace testwin
