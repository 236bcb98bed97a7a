#include "ui/fileupload_progress_diag.h"

#include <QProgressBar>
#include <thread>

#include "res/resource_ids.h"
#include "res/strings.h"
#include "ui/user_auth_diag.h"

namespace {

std::string PercentCaption(int percent) {
    return "アップロード中... (" + std::to_string(percent) + "%)";
}

}  // namespace

CFileuploadProgressDiag::CFileuploadProgressDiag(const shell::SettingsStore& settings,
                                                 QWidget* parent)
    : CDialogBase(res::IDD_UPLOAD_PROGRESS, parent), m_settings(settings) {}

int CFileuploadProgressDiag::UploadThreadProc(CServiceClient& client) {
    client.AuthenticateAndUpload();
    return 0;
}

int CFileuploadProgressDiag::UploadLogThreadProc(CServiceClient& client) {
    client.PostUploadLog();
    return 0;
}

bool CFileuploadProgressDiag::OnInitDialog() {
    auto* bar = Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS);
    bar->setRange(0, 100);
    bar->setValue(0);
    // The client may come from an earlier run: its final status must not end this one.
    m_client->m_nStatus = CServiceClient::CS_BUSY;
    m_client->m_nPercent = 0;
    // A Cancel of an earlier run must not stop this one; a Cancel of this run is kept from here.
    m_client->m_bCancel = false;
    switch (m_client->m_nKind) {
        case CServiceClient::RK_MYFOLDER:
        case CServiceClient::RK_TRANSFER:
            SetWindowText("アップロード中...");
            std::thread([client = m_client] { UploadThreadProc(*client); }).detach();
            SetTimer(TIMER_UPLOAD, kTickMs);
            break;
        case CServiceClient::RK_UPLOAD_LOG:
            SetWindowText("通信中...");
            std::thread([client = m_client] { UploadLogThreadProc(*client); }).detach();
            SetTimer(TIMER_UPLOAD_LOG, kTickMs);
            break;
        default:
            break;
    }
    return true;
}

void CFileuploadProgressDiag::OnTimer(int id) {
    if (id == TIMER_UPLOAD) {
        OnUploadTick();
    } else {
        OnUploadLogTick();
    }
}

void CFileuploadProgressDiag::ShowProgress() {
    Item<QProgressBar>(res::IDC_UPLOAD_PROGRESS)->setValue(m_client->m_nPercent);
}

void CFileuploadProgressDiag::OnUploadTick() {
    if (m_client->m_bPosting) {
        ShowProgress();
        SetWindowText(PercentCaption(m_client->m_nPercent));
    }
    const int status = m_client->m_nStatus;
    if (status == CServiceClient::CS_BUSY || status == CServiceClient::CS_AUTH_OK) {
        return;  // still authenticating or uploading
    }
    KillTimer(TIMER_UPLOAD);
    switch (status) {
        case CServiceClient::CS_UPLOAD_OK:
            EndDialog(IDOK);
            break;
        case CServiceClient::CS_DELETE_FAILED:
            AppMessageBox(MB_ICONEXCLAMATION, IDS_WARN_DELETE_FAILED);
            EndDialog(IDOK);
            break;
        case CServiceClient::CS_AUTH_ERROR: {
            AppMessageBox(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG);
            CUserAuthDiag account(m_settings, this);
            account.exec();
            EndDialog(IDCANCEL);
            break;
        }
        case CServiceClient::CS_STORE_FAILED:
            AppMessageBox(MB_ICONERROR, IDS_ERR_STORE_FAILED);
            EndDialog(IDCANCEL);
            break;
        default:
            AppMessageBox(MB_ICONERROR, IDS_ERR_CANNOT_CONNECT);
            EndDialog(IDCANCEL);
            break;
    }
}

void CFileuploadProgressDiag::OnUploadLogTick() {
    if (m_client->m_bPosting) {
        ShowProgress();
        SetWindowText("終了処理中...");
    }
    const int status = m_client->m_nStatus;
    if (status == CServiceClient::CS_BUSY) {
        return;
    }
    KillTimer(TIMER_UPLOAD_LOG);
    if (status == CServiceClient::CS_LOG_OK) {
        EndDialog(IDOK);
        return;
    }
    AppMessageBox(MB_ICONERROR, IDS_ERR_CANNOT_CONNECT);
    EndDialog(IDCANCEL);
}

void CFileuploadProgressDiag::OnBnClickedCancel() {
    m_client->m_bCancel = true;
    KillTimer(TIMER_UPLOAD);
    KillTimer(TIMER_UPLOAD_LOG);
    EndDialog(IDCANCEL);
}
