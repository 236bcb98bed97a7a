#pragma once

#include <memory>

#include "service/ServiceClient.h"
#include "ui/dialog_base.h"

// Checks an account with the service while the user waits: a worker thread runs
// Authenticate() and the dialog ends by itself on the first tick that sees a final status (IDOK
// for CS_AUTH_OK, IDCANCEL otherwise). It cannot be cancelled: Esc, Enter and the close box do
// nothing.
//
// The caller fills m_client (mail address, password) before the run and reads the status in
// m_run and m_strAccessToken after it. The worker holds its own references to both, so they
// outlive the dialog if need be.
class CUserAuthProgressDiag : public ui::CDialogBase {
    Q_OBJECT
public:
    enum { TIMER_AUTH = 256 };
    static constexpr int kTickMs = 500;

    explicit CUserAuthProgressDiag(QWidget* parent = nullptr);

    std::shared_ptr<CServiceClient> m_client = std::make_shared<CServiceClient>();
    std::shared_ptr<service_run::RunState> m_run = std::make_shared<service_run::RunState>();

protected:
    bool OnInitDialog() override;
    void OnTimer(int id) override;
    void OnOK() override {}
    void OnCancel() override {}
};
