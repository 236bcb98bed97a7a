#include "ui/win/auth_progress_window.h"

#include <commctrl.h>

#include "res/dialog_templates.h"
#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/request_run.h"
#include "ui/win/wide_text.h"

namespace winui {

namespace {

// Posted by the worker once the sign-in has its final status.
constexpr UINT kSignInDone = WM_APP + 0x101;

}  // namespace

AuthProgressWindow::AuthProgressWindow() : Dialog(res::IDD_AUTH_PROGRESS) {}

AuthProgressWindow::~AuthProgressWindow() {
    // The window ends only on a final status, so the worker has finished or is about to.
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

bool AuthProgressWindow::OnInitDialog() {
    HWND bar = Item(res::IDC_AUTH_PROGRESS);
    SendMessageW(bar, PBM_SETRANGE32, 0, 100);
    SendMessageW(bar, PBM_SETPOS, 0, 0);
    SetDlgItemTextW(hwnd(), res::IDC_PROGRESS_TEXT, Widen(LoadAppString(IDS_AUTH_TALKING)).c_str());
    // The status of an earlier request must not be taken for this one's.
    uilogic::PrepareRun(*m_run);
    m_worker = std::thread([client = m_client, run = m_run, window = hwnd()] {
        client->Authenticate(*run);
        PostMessageW(window, kSignInDone, 0, 0);
    });
    SetTimer(hwnd(), kTimerId, kTickMs, nullptr);
    return true;
}

void AuthProgressWindow::OnCommand(int, int, HWND) {
    // Neither Enter nor Esc nor the close box stops a sign-in under way.
}

bool AuthProgressWindow::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    if ((message == WM_TIMER && wParam == kTimerId) || message == kSignInDone) {
        Tick();
        result = 0;
        return true;
    }
    return false;
}

void AuthProgressWindow::Tick() {
    const int status = m_run->FinalStatus();
    if (status == CServiceClient::CS_BUSY) {
        SendMessageW(Item(res::IDC_AUTH_PROGRESS), PBM_SETPOS, static_cast<WPARAM>(m_run->percent),
                     0);
        return;
    }
    SetDlgItemTextW(hwnd(), res::IDC_PROGRESS_TEXT, Widen(LoadAppString(IDS_AUTH_CHECKED)).c_str());
    KillTimer(hwnd(), kTimerId);
    End(status == CServiceClient::CS_AUTH_OK ? IDOK : IDCANCEL);
}

}  // namespace winui
