/*
 * Implements the response's accessors over its request handle. Each accessor checks that the
 * handle is present and then forwards to CHttpToolA. The status code and status text are queried
 * on their first call and kept in members, so later calls make no platform query. ReadContent
 * reads afresh on every call and is called repeatedly until it returns 0.
 */
#include "http/response.h"

#include "http/exceptions.h"
#include "http/tool.h"

namespace Tavon {

CHttpResponseT::CHttpResponseT(std::shared_ptr<CHttpSessionT> session,
                               plat::UniqueInternetHandle hConnection,
                               plat::UniqueInternetHandle hRequest)
    : m_session(std::move(session)),
      m_hConnection(std::move(hConnection)),
      m_hRequest(std::move(hRequest)) {}

uint32_t CHttpResponseT::GetStatus() {
    if (!m_hRequest) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpResponseT::GetStatus: m_hRequest can not be NULL.");
    }
    // 0 marks the code as not yet fetched, so the platform query runs only while the member is
    // still 0.
    if (m_dwStatus == 0) {
        m_dwStatus = CHttpToolA::QueryStatusCode(m_hRequest.get());
    }
    return m_dwStatus;
}

const char* CHttpResponseT::GetStatusText() {
    if (!m_hRequest) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpResponseT::GetStatusText: m_hRequest can not be NULL.");
    }
    if (!m_strStatusText) {
        m_strStatusText = CHttpToolA::GetStatusText(m_hRequest.get());
    }
    // The pointer stays valid while the response lives, because the cached string is filled once
    // and never replaced.
    return m_strStatusText->c_str();
}

uint32_t CHttpResponseT::ReadContent(uint8_t* pbyBuff) {
    if (!m_hRequest) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpResponseT::ReadContent: m_hRequest can not be NULL.");
    }
    if (!pbyBuff) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpResponseT::ReadContent: pbyBuff can not be NULL.");
    }
    return CHttpToolA::InternetReadFile(m_hRequest.get(), pbyBuff, kMaxRead);
}

}  // namespace Tavon
