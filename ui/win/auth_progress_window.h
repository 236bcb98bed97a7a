#pragma once

#include <memory>
#include <thread>

#include "service/ServiceClient.h"
#include "ui/win/dialog.h"

namespace winui {

// Checks an account with the service while the user waits: a worker thread signs in and posts
// to the window when it is done; the 500 ms timer moves the bar. Ends by itself with IDOK when
// the service accepted the account, IDCANCEL otherwise. It cannot be cancelled: Enter, Esc and
// the close box do nothing.
//
// The caller fills client() (mail address, password) before the run and reads run() and the
// client's token after it.
class AuthProgressWindow : public Dialog {
public:
    static constexpr UINT_PTR kTimerId = 256;
    static constexpr UINT kTickMs = 500;

    AuthProgressWindow();
    ~AuthProgressWindow() override;

    CServiceClient& client() { return *m_client; }
    const service_run::RunState& run() const { return *m_run; }

protected:
    bool OnInitDialog() override;
    void OnCommand(int id, int code, HWND control) override;
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;

private:
    void Tick();

    std::shared_ptr<CServiceClient> m_client = std::make_shared<CServiceClient>();
    std::shared_ptr<service_run::RunState> m_run = std::make_shared<service_run::RunState>();
    std::thread m_worker;
};

}  // namespace winui
