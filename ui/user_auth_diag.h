#pragma once

#include <string>

#include "platform/settings.h"
#include "ui/dialog_base.h"

// The account dialog: the user enters the mail address and password of a Velkari account, the
// service checks them (CUserAuthProgressDiag), and when it accepts them the mail address and
// the access token it returned are stored. The password is never stored.
//
// Ends with IDOK only after the account was accepted and stored; IDCANCEL otherwise. When the
// settings file cannot be written the dialog says where and stays open. A stored mail address is
// shown and cannot be changed here.
class CUserAuthDiag : public ui::CDialogBase {
    Q_OBJECT
public:
    static constexpr int kTextLimit = 64;  // bytes, for both edits

    explicit CUserAuthDiag(const plat::SettingsStore& settings, QWidget* parent = nullptr);

    std::string m_strMailAddr;
    std::string m_strPassword;

protected:
    bool OnInitDialog() override;
    void OnOK() override;  // OK button and Enter

private:
    void OnBnClickedOpenAccount();
    void ReadControls();

    const plat::SettingsStore& m_settings;
};
