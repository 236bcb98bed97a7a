#include "service/ServiceClient.h"

void CServiceClient::AddReceiver(const std::string& name, const std::string& address) {
    m_arrReceiverNames.push_back(name);
    m_arrReceiverAddrs.push_back(address);
}

void CServiceClient::AddFile(const std::string& path) {
    m_arrFiles.push_back(path);
}

int CServiceClient::Finish(int32_t result) {
    // The dialog reads the results only after it has seen a final status.
    m_nStatus.store(result, std::memory_order_release);
    return result;
}

int CServiceClient::AuthenticateAndUpload() {
    const int auth = Authenticate();
    if (auth != CS_AUTH_OK) {
        return auth;
    }
    if (m_bCancel.load(std::memory_order_acquire)) {
        return Finish(CS_CANCELLED);
    }
    return RunUpload();
}
