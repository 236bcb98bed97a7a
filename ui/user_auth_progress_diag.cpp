/*
 * Drives the account check: OnInitDialog resets the shared run state, detaches a worker that calls
 * Authenticate, and starts the timer; OnTimer moves the bar while the status is CS_BUSY and ends
 * the dialog on any other status.
 */
#include "ui/user_auth_progress_diag.h"

#include <QProgressBar>
#include <thread>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/request_run.h"

CUserAuthProgressDiag::CUserAuthProgressDiag(QWidget* parent)
    : CDialogBase(res::IDD_AUTH_PROGRESS, parent) {}

bool CUserAuthProgressDiag::OnInitDialog() {
    auto* bar = Item<QProgressBar>(res::IDC_AUTH_PROGRESS);
    bar->setRange(0, 100);
    bar->setValue(0);
    SetDlgItemText(res::IDC_PROGRESS_TEXT, LoadAppString(IDS_AUTH_TALKING));
    // The status of an earlier request must not be taken for this one's.
    uilogic::PrepareRun(*m_run);
    // Copying both shared pointers keeps the client and run state alive until the detached worker
    // returns.
    std::thread([client = m_client, run = m_run] { client->Authenticate(*run); }).detach();
    SetTimer(TIMER_AUTH, kTickMs);
    return true;
}

void CUserAuthProgressDiag::OnTimer(int id) {
    (void)id;
    const int status = m_run->FinalStatus();
    if (status == CServiceClient::CS_BUSY) {
        Item<QProgressBar>(res::IDC_AUTH_PROGRESS)->setValue(m_run->percent);
        return;
    }
    SetDlgItemText(res::IDC_PROGRESS_TEXT, LoadAppString(IDS_AUTH_CHECKED));
    KillTimer(TIMER_AUTH);
    EndDialog(status == CServiceClient::CS_AUTH_OK ? IDOK : IDCANCEL);
}
