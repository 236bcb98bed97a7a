#pragma once

#include <string>

#include "platform/settings.h"
#include "ui/win/dialog.h"
#include "ui/win/handles.h"

namespace winui {

// The account window: the user enters the mail address and password of a Velkari account, the
// service checks them (AuthProgressWindow), and when it accepts them the mail address and the
// access token it returned are stored; the password never is. Ends with IDOK only after the
// account was accepted and stored, IDCANCEL otherwise; when the settings cannot be written it
// says where and stays open. A stored mail address is shown and cannot be changed here.
class AccountWindow : public Dialog {
public:
    explicit AccountWindow(const plat::SettingsStore& settings);

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code, HWND control) override;

private:
    void OnOK();
    std::string ItemText(int id) const;

    const plat::SettingsStore& m_settings;
    UniqueBitmap m_banner;
};

}  // namespace winui
