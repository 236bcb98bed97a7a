#include "service/ServiceClient.h"

#include "http/session.h"
#include "service/request_frame.h"

void CServiceClient::AddReceiver(const std::string& name, const std::string& address) {
    m_arrReceiverNames.push_back(name);
    m_arrReceiverAddrs.push_back(address);
}

void CServiceClient::AddFile(const std::string& path) {
    m_arrFiles.push_back(path);
}

int CServiceClient::Finish(int32_t result) {
    if (result != CS_AUTH_OK && result != CS_UPLOAD_OK && result != CS_LOG_OK &&
        result != CS_DELETE_FAILED) {
        const std::lock_guard<std::mutex> lock(m_sessionLock);
        m_httpSession.reset();
    }
    // The dialog reads the results only after it has seen a final status.
    m_nStatus.store(result, std::memory_order_release);
    return result;
}

bool CServiceClient::RequestCancel() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    if (m_bDelivered.load()) {
        return false;
    }
    m_bCancel.store(true);
    return true;
}

void CServiceClient::ResetCancel() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    m_bCancel.store(false);
    m_bDelivered.store(false);
    m_bStopRemoving.store(false);
}

bool CServiceClient::CommitDelivery() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    if (m_bCancel.load()) {
        return false;
    }
    m_bDelivered.store(true);
    return true;
}

void CServiceClient::StartRequest() {
    {
        const std::lock_guard<std::mutex> lock(m_deliveryLock);
        m_bDelivered.store(false);
    }
    m_bStopRemoving.store(false);
    m_arrFileIssues.clear();
    m_failureReason = {};
}

int CServiceClient::AuthenticateAndUpload() {
    const int auth = RunAuthenticate(true);
    if (auth != CS_AUTH_OK) {
        return auth;
    }
    if (m_bCancel.load(std::memory_order_acquire)) {
        return Finish(CS_CANCELLED);
    }
    return RunUpload();
}

std::shared_ptr<Tavon::CHttpSessionT> CServiceClient::AttemptSession() {
    const std::lock_guard<std::mutex> lock(m_sessionLock);
    if (!m_httpSession) {
        m_httpSession = service_request::NewSession();
    }
    return m_httpSession;
}
