#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http/session.h"
#include "platform/internet.h"

namespace Tavon {

// The answer to a POST context's request. Owns the request and its connection and holds its
// session; closes them in that order when it is destroyed (the session's handle closes with its
// last holder).
class CHttpResponseT {
public:
    CHttpResponseT(std::shared_ptr<CHttpSessionT> session, plat::UniqueInternetHandle hConnection,
                   plat::UniqueInternetHandle hRequest);
    CHttpResponseT(const CHttpResponseT&) = delete;
    CHttpResponseT& operator=(const CHttpResponseT&) = delete;
    virtual ~CHttpResponseT() = default;

    // The status code; asked once and then cached.
    uint32_t GetStatus();
    // The status text; asked once, cached, owned by the response.
    const char* GetStatusText();
    // Reads the next body bytes, at most kMaxRead of them (room for a terminator in a buffer of
    // 10,240); 0 once the body is exhausted.
    uint32_t ReadContent(uint8_t* pbyBuff);

    static constexpr uint32_t kMaxRead = 10239;

private:
    // Declared so that destruction closes the request, then the connection, then lets go of the
    // session.
    std::shared_ptr<CHttpSessionT> m_session;
    plat::UniqueInternetHandle m_hConnection;
    plat::UniqueInternetHandle m_hRequest;
    uint32_t m_dwStatus = 0;
    std::optional<std::string> m_strStatusText;
};

}  // namespace Tavon
