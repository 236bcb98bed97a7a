#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/settings.h"
#include "ui/win/dialog.h"
#include "ui/win/message_box.h"

namespace testwin {

// One message box as the program asked for it.
struct ShownMessage {
    int type = 0;
    std::string text;
    std::string detail;
};

// What the window tests share: COM and the common controls for this thread, a private
// registry key for the account, message boxes answered (OK) and recorded instead of shown,
// and modal dialogs handed to `onModal` once they show (closed with Cancel when it is empty, so
// that no test can hang on one).
class WindowTest : public ::testing::Test {
protected:
    WindowTest();
    ~WindowTest() override;

    // The text of a window or a control, in UTF-8.
    static std::string TextOf(HWND window);
    // Dispatches what is queued for this thread's windows.
    static void Pump();

    const plat::SettingsStore& settings() const { return m_settings; }
    void StoreAccount() const;

    std::vector<ShownMessage> messages;
    winui::ModalDialogHook onModal;

private:
    std::string m_key;
    plat::SettingsStore m_settings;
    winui::MessageBoxHook m_oldMessageHook;
    winui::ModalDialogHook m_oldModalHook;
    HRESULT m_com;
};

}  // namespace testwin
