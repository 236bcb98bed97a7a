/*
 * Sets up the client and opens the network handles its POST contexts use. The constructor makes a
 * boundary and falls back to kFixedBoundary when none comes. The setters store session, encoding,
 * abort and time-out settings in members that OpenConnection and OpenRequest read later. The
 * encoding and parameter setters refuse to run while a context is active. OpenConnection and
 * OpenRequest each analyse the URL again with the client's code page, and each hands the caller
 * ownership of the handle it opens.
 */
#include "http/client.h"

#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "http/tool.h"
#include "http/url_analyzer.h"
#include "platform/codepage.h"

namespace Tavon {

namespace {

// Used when the URL names no port, chosen by scheme.
constexpr uint32_t kDefaultHttpPort = 80;
constexpr uint32_t kDefaultHttpsPort = 443;
// The longest port text accepted: five digits, enough for 65535.
constexpr uint32_t kMaxPortText = 5;

// Turns a broken precondition into an httpclientexceptionA with code NotSpecified and the given
// message.
void Require(bool ok, const char* szMessage) {
    if (!ok) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified, szMessage);
    }
}

// Null stays null, so a cleared setting can be told apart from an empty one.
std::optional<std::string> CopyOf(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// "https" in any case, and nothing longer.
bool IsHttpsScheme(const char* szUrl, const CHttpUrlAnalyzerT& url) {
    return url.m_dwSchemeLength == 5 && strncasecmp(szUrl + url.m_dwSchemeOffset, "HTTPS", 5) == 0;
}

}  // namespace

CHttpClientT::CHttpClientT() {
    try {
        // An empty result leaves both members unset, and Boundary and ContentType then give the
        // fixed boundary.
        m_strBoundary = CHttpToolA::CreateUploadBoundary();
        if (m_strBoundary) {
            m_strContentType = "multipart/form-data; boundary=" + *m_strBoundary;
        }
    } catch (const std::bad_alloc&) {
        // The fixed boundary serves instead.
        m_strBoundary.reset();
        // Both are reset together, because _BoundaryText uses the made boundary only when the
        // content type was built too.
        m_strContentType.reset();
    }
}

CHttpClientT::~CHttpClientT() {
    // Closes the handles of a context still in progress.
    CancelContext();
}

CHttpClientT::ContextFile::~ContextFile() {
    plat::CloseFile(hFile);
}

void CHttpClientT::SetSessionParams(const char* szUserAgent, uint32_t dwAccessType,
                                    const char* szProxy, const char* szProxyBypass,
                                    uint32_t dwFlags) {
    // All three texts are copied into locals first, so running out of memory throws OutOfMemory
    // with every member left as it was.
    std::optional<std::string> agent, proxy, bypass;
    try {
        agent = CopyOf(szUserAgent);
        proxy = CopyOf(szProxy);
        bypass = CopyOf(szProxyBypass);
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }
    m_strUserAgent = std::move(agent);
    m_dwAccessType = dwAccessType;
    m_strProxy = std::move(proxy);
    m_strProxyBypass = std::move(bypass);
    m_dwOpenFlags = dwFlags;
}

bool CHttpClientT::SetUseUtf8(bool bUseUtf8) {
    // Refused while a context is active, as are SetAnsiCodePage, AddParam and ClearParams; Require
    // throws NotSpecified.
    Require(!IsContextActive(),
            "CHttpClientT::SetUseUtf8: It is not allowed to call this method if the POST context "
            "is active.");
    const bool previous = m_bUseUtf8;
    m_bUseUtf8 = bUseUtf8;
    return previous;
}

uint32_t CHttpClientT::SetAnsiCodePage(uint32_t codePage) {
    Require(!IsContextActive(),
            "CHttpClientT::SetAnsiCodePage: It is not allowed to call this method if the POST "
            "context is active.");
    // The previous value is returned, and replaced, only after both checks pass.
    Require(codePage != plat::kCodePageUtf8 && codePage != plat::kCodePageUtf7,
            "CHttpClientT::SetAnsiCodePage: CP_UTF8 and CP_UTF7 can not be used for the CodePage "
            "parameter.");
    const uint32_t previous = m_dwCodePage;
    m_dwCodePage = codePage;
    return previous;
}

void CHttpClientT::AddParam(const char* szName, const char* szValue, uint32_t dwFlags) {
    Require(!IsContextActive(),
            "CHttpClientT::AddParam: It is not allowed to call this method if the POST context is "
            "active.");
    // A null name makes the map throw; a null value is kept as null.
    m_mapParams.Add(szName, szValue, dwFlags);
}

void CHttpClientT::ClearParams() {
    Require(!IsContextActive(),
            "CHttpClientT::ClearParams: It is not allowed to call this method if the POST context "
            "is active.");
    m_mapParams.Clear();
}

const char* CHttpClientT::Boundary() const {
    return _BoundaryText().c_str();
}

const char* CHttpClientT::ContentType() const {
    static const std::string kFixed =
        std::string("multipart/form-data; boundary=") + kFixedBoundary;
    // m_strContentType is only ever set together with m_strBoundary, so this choice agrees with
    // _BoundaryText's.
    return m_strContentType ? m_strContentType->c_str() : kFixed.c_str();
}

const std::string& CHttpClientT::_BoundaryText() const {
    static const std::string kFixed = kFixedBoundary;
    // Unless both members are set, Boundary gives kFixedBoundary.
    return (m_strBoundary && m_strContentType) ? *m_strBoundary : kFixed;
}

void CHttpClientT::SetAbortCheck(std::function<bool()> check) {
    m_abortCheck = std::move(check);
}

void CHttpClientT::SetSession(std::shared_ptr<CHttpSessionT> session) {
    m_sharedSession = std::move(session);
}

void CHttpClientT::SetTimeouts(uint32_t dwConnectMs, uint32_t dwReceiveMs) {
    m_dwConnectTimeoutMs = dwConnectMs;
    m_dwReceiveTimeoutMs = dwReceiveMs;
}

bool CHttpClientT::WasAborted(const httpclientexceptionA& e) {
    // The abort check makes the waiting call fail with this system error, so the OS error alone
    // marks an abort.
    return e.OsError() == plat::kErrorOperationCancelled;
}

plat::HINTERNET CHttpClientT::OpenConnection(plat::HINTERNET hInternet, const char* szUrl) {
    Require(hInternet, "CHttpClientT::OpenConnection: hInternet can not be NULL.");
    CHttpUrlAnalyzerT url;
    // Analyze gives offsets and lengths into szUrl, and the host and port are cut out of szUrl by
    // them.
    url.Analyze(szUrl, m_dwCodePage);

    uint32_t port = IsHttpsScheme(szUrl, url) ? kDefaultHttpsPort : kDefaultHttpPort;
    if (url.m_dwPortLength > 0) {
        // More than five characters is rejected before any parsing.
        if (url.m_dwPortLength > kMaxPortText) {
            ThrowHttpErrorByCode(HttpError::InvalidPort);
        }
        const std::string text(szUrl + url.m_dwPortOffset, url.m_dwPortLength);
        char* end = nullptr;
        // errno is cleared so that an ERANGE left from an earlier call is not taken for this one.
        errno = 0;
        const unsigned long value = std::strtoul(text.c_str(), &end, 10);
        // "8080" gives 8080. "70000" fails the range test, "8a" leaves end on the 'a', and text
        // with no digits leaves end at the start; each of these throws InvalidPort.
        if (end == text.c_str() || *end != '\0' || value > 65535 || errno == ERANGE) {
            ThrowHttpErrorByCode(HttpError::InvalidPort);
        }
        port = static_cast<uint32_t>(value);
    }
    if (url.m_dwHostLength == 0) {
        ThrowHttpErrorByCode(HttpError::InvalidUrl);
    }
    std::string host;
    try {
        host.assign(szUrl + url.m_dwHostOffset, url.m_dwHostLength);
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }

    // The handle closes itself if setting an option throws; release at the end hands it to the
    // caller, who must close it.
    plat::UniqueInternetHandle connection(
        CHttpToolA::OpenConnection(hInternet, host.c_str(), static_cast<uint16_t>(port)));
    // Both time-outs come from SetTimeouts, or are kTimeoutMs when it was never called.
    CHttpToolA::SetOption(connection.get(), plat::kOptionConnectTimeout, &m_dwConnectTimeoutMs,
                          sizeof m_dwConnectTimeoutMs);
    CHttpToolA::SetOption(connection.get(), plat::kOptionReceiveTimeout, &m_dwReceiveTimeoutMs,
                          sizeof m_dwReceiveTimeoutMs);
    if (m_abortCheck) {
        CHttpToolA::SetAbortCheck(connection.get(), m_abortCheck);
    }
    return connection.release();
}

plat::HINTERNET CHttpClientT::OpenRequest(const char* szUrl, plat::HINTERNET hConnection,
                                          uint32_t dwFlags) {
    Require(hConnection, "CHttpClientT::OpenRequest: hConnection can not be NULL.");
    CHttpUrlAnalyzerT url;
    url.Analyze(szUrl, m_dwCodePage);
    // An https scheme adds the secure flag whatever flags the caller passed.
    if (IsHttpsScheme(szUrl, url)) {
        dwFlags |= plat::kFlagSecure;
    }
    std::string object;
    if (url.m_dwPathLength > 0) {
        object = szUrl + url.m_dwPathOffset;
    } else {
        object = std::string("/") + (szUrl ? szUrl + url.m_dwPathOffset : "");
    }
    plat::UniqueInternetHandle request(
        CHttpToolA::OpenRequest(hConnection, object.c_str(), dwFlags));
    // The no-cache flag adds a Cache-Control header, and the flag itself is passed on to the
    // request too.
    if (dwFlags & kFlagPragmaNoCache) {
        CHttpToolA::AddHeader(request.get(), "Cache-Control", "no-cache");
    }
    return request.release();
}

}  // namespace Tavon
