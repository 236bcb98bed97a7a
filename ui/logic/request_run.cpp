#include "ui/logic/request_run.h"

#include "res/message_types.h"
#include "res/strings.h"
#include "service/ServiceClient.h"

namespace uilogic {

void PrepareRun(CServiceClient& client) {
    client.m_nStatus = CServiceClient::CS_BUSY;
    client.m_nPercent = 0;
    client.m_bCancel = false;
}

namespace {

RunVerdict Accepted() {
    RunVerdict v;
    v.result = RunResult::Accepted;
    return v;
}

RunVerdict Cancelled() {
    RunVerdict v;
    v.exitCode = kExitCancelled;
    return v;
}

RunVerdict Stopped(int boxType, unsigned messageId, int exitCode) {
    RunVerdict v;
    v.boxType = boxType;
    v.message = LoadAppString(static_cast<uint16_t>(messageId));
    v.exitCode = exitCode;
    return v;
}

}  // namespace

RunVerdict InterpretRun(int32_t kind, int32_t status) {
    if (kind == CServiceClient::RK_UPLOAD_LOG) {
        if (status == CServiceClient::CS_LOG_OK) {
            return Accepted();
        }
        if (status == CServiceClient::CS_CANCELLED) {
            return Cancelled();
        }
        return Stopped(MB_ICONERROR, IDS_ERR_CANNOT_CONNECT, kExitCommunication);
    }
    switch (status) {
        case CServiceClient::CS_UPLOAD_OK:
            return Accepted();
        case CServiceClient::CS_DELETE_FAILED: {
            RunVerdict v = Stopped(MB_ICONEXCLAMATION, IDS_WARN_DELETE_FAILED, kExitRemovalFailed);
            v.result = RunResult::Accepted;  // the files reached the service
            return v;
        }
        case CServiceClient::CS_CANCELLED:
            return Cancelled();
        case CServiceClient::CS_AUTH_ERROR: {
            RunVerdict v = Stopped(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG, kExitAccount);
            v.askAccount = true;
            return v;
        }
        case CServiceClient::CS_STORE_FAILED:
            return Stopped(MB_ICONERROR, IDS_ERR_STORE_FAILED, kExitMyFolderFull);
        default:
            return Stopped(MB_ICONERROR, IDS_ERR_CANNOT_CONNECT, kExitCommunication);
    }
}

}  // namespace uilogic
