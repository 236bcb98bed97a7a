#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "ui/win/dialog.h"
#include "ui/win/handles.h"

namespace winui {

// The FILE window: small, always on top, almost all one picture button. Files dropped on it
// go through the workflow's intake checks and, when taken, to `openTransfer`. Its system menu
// and its context menu offer the about box. Enter never ends it; Esc and the close box do.
class MainWindow : public Dialog {
public:
    // Receives the files the window took, in their order, with the window as their owner.
    using OpenTransfer = std::function<void(HWND owner, const std::vector<std::string>& paths)>;

    MainWindow(const plat::SettingsStore& settings, OpenTransfer openTransfer);

    // The command that opens the about box, in the system menu and the context menu.
    static constexpr UINT kAboutCommand = 0x0010;

    // Files dropped on the window, or picked, in their order (UTF-8 paths).
    void TakeFiles(const std::vector<std::string>& paths);
    void ShowAboutBox();
    // The context menu as the window offers it.
    UniqueMenu CreateContextMenu() const;

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void OnDropFiles(HDROP drop);
    void SetButtonPicture();

    const plat::SettingsStore& m_settings;
    OpenTransfer m_openTransfer;
    UniqueIcon m_fileIcon;
    UniqueIcon m_bigIcon;
    UniqueIcon m_smallIcon;
};

}  // namespace winui
