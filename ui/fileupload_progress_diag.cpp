/*
 * Drives one run of the upload progress window. OnInitDialog resets the bar, figures and meter,
 * prepares the shared run state and starts a detached worker for the kind in m_client, then a 500
 * ms timer polls that state. Each tick copies the percent and figures from m_run into the bar,
 * caption and text, and once the status leaves its busy values it stops the timer and passes the
 * interpreted verdict to EndWith, which shows any message, may open the account dialog and ends
 * the run. The worker and the window share only m_client and m_run, kept alive by the worker's own
 * shared_ptr copies.
 */
#include "ui/fileupload_progress_diag.h"

#include <QProgressBar>
#include <thread>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/logic/request_run.h"
#include "ui/user_auth_diag.h"

namespace {

// Puts the decimal percent where the app string has "%u", e.g. 42 replaces "%u" with "42".
std::string PercentCaption(int percent) {
    return FillIn(LoadAppString(IDS_UPLOADING_PERCENT), "%u", std::to_string(percent));
}

}  // namespace

CFileuploadProgressDiag::CFileuploadProgressDiag(const plat::SettingsStore& settings,
                                                 QWidget* parent)
    : CDialogBase(res::IDD_UPLOAD_PROGRESS, parent), m_settings(settings) {}

// The callback runs on the worker thread, so its sleep stalls only the worker and never the timer
// ticks.
int CFileuploadProgressDiag::UploadThreadProc(CServiceClient& client, service_run::RunState& run,
                                              std::chrono::milliseconds hold) {
    // The hold is this window's: it waits on the worker, so the request waits with it.
    client.AuthenticateAndUpload(run, [hold] { std::this_thread::sleep_for(hold); });
    return 0;
}

int CFileuploadProgressDiag::UploadLogThreadProc(CServiceClient& client,
                                                 service_run::RunState& run) {
    client.PostUploadLog(run);
    return 0;
}

bool CFileuploadProgressDiag::OnInitDialog() {
    auto* bar = Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS);
    bar->setRange(0, 100);
    bar->setValue(0);
    SetDlgItemText(res::IDC_PROGRESS_FIGURES, "");
    // Cleared so that the speed and time left of a previous run do not mix into this one's
    // samples.
    m_meter.Clear();
    // A Cancel of this run is kept from here on.
    uilogic::PrepareRun(*m_run);
    // Any other kind starts neither a worker nor a timer, so no tick will ever end that run.
    switch (m_client->m_nKind) {
        case CServiceClient::RK_MYFOLDER:
        case CServiceClient::RK_TRANSFER:
            SetWindowText(LoadAppString(IDS_UPLOADING));
            // The lambda copies the shared_ptrs rather than this, so the client and run state stay
            // valid even when the worker outlives the window; detach leaves no handle to join.
            std::thread([client = m_client, run = m_run, hold = m_hold] {
                UploadThreadProc(*client, *run, hold);
            }).detach();
            SetTimer(TIMER_UPLOAD, kTickMs);
            break;
        case CServiceClient::RK_UPLOAD_LOG:
            SetWindowText(LoadAppString(IDS_LOG_TALKING));
            std::thread([client = m_client, run = m_run] {
                UploadLogThreadProc(*client, *run);
            }).detach();
            SetTimer(TIMER_UPLOAD_LOG, kTickMs);
            break;
        default:
            break;
    }
    return true;
}

// Any id other than TIMER_UPLOAD is treated as the log timer; only these two are set here.
void CFileuploadProgressDiag::OnTimer(int id) {
    if (id == TIMER_UPLOAD) {
        OnUploadTick();
    } else {
        OnUploadLogTick();
    }
}

void CFileuploadProgressDiag::ShowProgress() {
    Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS)->setValue(m_run->percent);
}

void CFileuploadProgressDiag::ShowFigures() {
    if (const auto figures = m_meter.Sample(*m_run)) {
        SetDlgItemText(res::IDC_PROGRESS_FIGURES, uilogic::FormatTransferLine(*figures));
    }
}

void CFileuploadProgressDiag::OnUploadTick() {
    // Progress is shown only while the worker reports posting, so the bar stays at 0 during
    // authentication.
    if (m_run->posting) {
        ShowProgress();
        ShowFigures();
        SetWindowText(PercentCaption(m_run->percent));
    }
    if (m_run->Delivered()) {
        ShowDelivered();
    }
    const int status = m_run->status;
    // CS_BUSY and CS_AUTH_OK both mean the worker has more to do; any other status is final.
    if (status == CServiceClient::CS_BUSY || status == CServiceClient::CS_AUTH_OK) {
        return;  // still authenticating or uploading
    }
    // Stopped before EndWith because a message box or the account dialog runs a nested event loop,
    // where further ticks would fire and end the run a second time.
    KillTimer(TIMER_UPLOAD);
    EndWith(uilogic::InterpretRun(m_client->m_nKind, *m_run));
}

void CFileuploadProgressDiag::OnUploadLogTick() {
    if (m_run->posting) {
        ShowProgress();
        SetWindowText(LoadAppString(IDS_LOG_FINISHING));
    }
    const int status = m_run->status;
    // Only CS_BUSY keeps the log timer running; CS_AUTH_OK counts as final for this kind.
    if (status == CServiceClient::CS_BUSY) {
        return;
    }
    KillTimer(TIMER_UPLOAD_LOG);
    EndWith(uilogic::InterpretRun(m_client->m_nKind, *m_run));
}

// The message comes first, then the account dialog, then the end of the run; the result is IDOK
// only for RunResult::Accepted.
void CFileuploadProgressDiag::EndWith(const uilogic::RunVerdict& verdict) {
    if (!verdict.message.empty()) {
        AppMessageBoxText(verdict.boxType, verdict.message, verdict.detail);
    }
    if (verdict.askAccount) {
        // Modal on top of this window, reading and writing the same settings store.
        CUserAuthDiag account(m_settings, this);
        account.exec();
    }
    EndDialog(verdict.result == uilogic::RunResult::Accepted ? IDOK : IDCANCEL);
}

void CFileuploadProgressDiag::ShowDelivered() {
    // The bar, caption and figures are the tick's; this only says the answer is awaited.
    GetDlgItem(res::IDC_CANCEL)->setEnabled(false);
    SetDlgItemText(res::IDC_PROGRESS_TEXT, LoadAppString(IDS_UPLOAD_DELIVERED));
}

void CFileuploadProgressDiag::OnBnClickedCancel() {
    // Once every byte is with the service the upload cannot be taken back: the run goes on to
    // its answer (Esc and the close box come here too).
    if (!m_run->RequestCancel()) {
        ShowDelivered();
        return;
    }
    // Both timers are stopped because this method does not know which kind is running.
    KillTimer(TIMER_UPLOAD);
    KillTimer(TIMER_UPLOAD_LOG);
    // The detached worker may still be running; the run state keeps the cancel request for it.
    EndDialog(IDCANCEL);
}
