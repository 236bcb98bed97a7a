#pragma once

#include <cstdint>

#include "platform/internet.h"

namespace Tavon {

// An internet handle that clients share, one request after another: the connections it opens
// stay alive between their requests (as the keep-connection flag asks), so the requests of one
// attempt go over one connection and one TLS handshake. A request that fails or is cancelled
// leaves nothing to reuse: the next one connects afresh.
class CHttpSessionT {
public:
    // Opens the internet handle with these settings; throws as CHttpToolA::OpenInternet does.
    explicit CHttpSessionT(const char* szUserAgent, uint32_t dwAccessType = 0,
                           const char* szProxy = nullptr, const char* szProxyBypass = nullptr,
                           uint32_t dwFlags = 0);
    CHttpSessionT(const CHttpSessionT&) = delete;
    CHttpSessionT& operator=(const CHttpSessionT&) = delete;

    plat::HINTERNET Handle() const { return m_hInternet.get(); }

private:
    plat::UniqueInternetHandle m_hInternet;
};

}  // namespace Tavon
