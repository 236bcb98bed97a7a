/*
 * Opens the session's internet handle through CHttpToolA::OpenInternet; since that throws on
 * failure, every constructed session holds a non-null handle.
 */
#include "http/session.h"

#include "http/tool.h"

namespace Tavon {

CHttpSessionT::CHttpSessionT(const char* szUserAgent, uint32_t dwAccessType, const char* szProxy,
                             const char* szProxyBypass, uint32_t dwFlags)
    : m_hInternet(
          CHttpToolA::OpenInternet(szUserAgent, dwAccessType, szProxy, szProxyBypass, dwFlags)) {}

}  // namespace Tavon
