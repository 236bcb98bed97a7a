/*
 * Collects receivers and files, chains authentication to the upload, and owns the HTTP session the
 * requests share. The session is created lazily under m_sessionLock. Finish drops it for any
 * result other than the three successes or CS_DELETE_FAILED, so the next request starts on a fresh
 * one.
 */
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

int CServiceClient::Finish(RunState& run, int32_t result) {
    if (result != CS_AUTH_OK && result != CS_UPLOAD_OK && result != CS_LOG_OK &&
        result != CS_DELETE_FAILED) {
        const std::lock_guard<std::mutex> lock(m_sessionLock);
        m_httpSession.reset();
    }
    run.Finish(result);
    return result;
}

int CServiceClient::AuthenticateAndUpload(RunState& run, const ValuesOutHook& valuesOut) {
    const int auth = RunAuthenticate(run, true);
    if (auth != CS_AUTH_OK) {
        return auth;
    }
    // A cancel pressed during authentication ends the run here, before any upload is set up.
    if (run.CancelRequested()) {
        return Finish(run, CS_CANCELLED);
    }
    return Upload(run, valuesOut);
}

std::shared_ptr<Tavon::CHttpSessionT> CServiceClient::AttemptSession() {
    const std::lock_guard<std::mutex> lock(m_sessionLock);
    if (!m_httpSession) {
        m_httpSession = service_request::NewSession();
    }
    return m_httpSession;
}
