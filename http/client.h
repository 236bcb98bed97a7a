#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/client_map.h"
#include "http/exceptions.h"
#include "http/post_stat.h"
#include "http/response.h"
#include "http/session.h"
#include "platform/file.h"
#include "platform/internet.h"

namespace Tavon {

// Request flags the service requests pass: no cache, kept-alive connection, no dialogs.
inline constexpr uint32_t kFlagPragmaNoCache = 0x100;

// An HTTP client that POSTs its parameter map as multipart/form-data in small steps: begin a
// context, then call ProceedContext until it hands back the response. Used by one thread at a
// time.
class CHttpClientT {
public:
    CHttpClientT();
    CHttpClientT(const CHttpClientT&) = delete;
    CHttpClientT& operator=(const CHttpClientT&) = delete;
    virtual ~CHttpClientT();

    // Settings of the internet handle; null texts clear.
    void SetSessionParams(const char* szUserAgent, uint32_t dwAccessType = 0,
                          const char* szProxy = nullptr, const char* szProxyBypass = nullptr,
                          uint32_t dwFlags = 0);
    // The session that contexts begun afterwards connect in, so that they reuse the
    // connections of its earlier requests; its own settings apply instead of SetSessionParams.
    // Null (the default): every context opens a session of its own.
    void SetSession(std::shared_ptr<CHttpSessionT> session);
    // Names, paths and values go out as UTF-8; returns the previous value.
    bool SetUseUtf8(bool bUseUtf8);
    // The code page of the texts given to the client (0: the system's); returns the previous one.
    uint32_t SetAnsiCodePage(uint32_t codePage);
    // Asked while a context waits on the network (connecting, handing a slice over, awaiting
    // the answer) and while the response is read; once it says true the waiting call fails
    // with the system error plat::kErrorOperationCancelled (see WasAborted). Applies to
    // contexts begun afterwards; an empty function removes it.
    void SetAbortCheck(std::function<bool()> check);
    // Whether an exception of the layer came from the abort check.
    static bool WasAborted(const httpclientexceptionA& e);
    // The connect time-out and the receive time-out (no progress for that long, and no answer
    // taking longer in all) of contexts begun afterwards, in milliseconds; both kTimeoutMs
    // unless changed. Tests shorten them.
    void SetTimeouts(uint32_t dwConnectMs, uint32_t dwReceiveMs);
    void AddParam(const char* szName, const char* szValue, uint32_t dwFlags = 0);
    const CHttpClientMapT& Params() const { return m_mapParams; }
    void ClearParams();

    // The boundary in use and the Content-Type value sent with it.
    const char* Boundary() const;
    const char* ContentType() const;

    void BeginUploadContext(const char* szUrl, uint32_t dwFlags);
    // One step: a part head, a slice of at most nDesired value bytes, or the closing delimiter;
    // null until the request has ended, then the response.
    std::unique_ptr<CHttpResponseT> ProceedContext(uint32_t nDesired);
    void QueryPostStat(CHttpPostStatT& stat) const;
    // Abandons the context and closes its handles; false when there was none.
    bool CancelContext();
    bool IsContextActive() const { return m_statLive.IsActive(); }

    plat::HINTERNET OpenConnection(plat::HINTERNET hInternet, const char* szUrl);
    plat::HINTERNET OpenRequest(const char* szUrl, plat::HINTERNET hConnection, uint32_t dwFlags);

    static constexpr const char* kDefaultUserAgent = "Tavon HTTP Client Class";
    static constexpr const char* kFixedBoundary = "----TAVON-FB3B405B7EAE495aB0C0295C54D4E096-";
    static constexpr uint32_t kReadBufferSize = 0xE000;
    static constexpr uint32_t kTimeoutMs = 120000;

private:
    // One file of the context: its handle (the invalid marker when it failed to open), its size
    // when the context began, and its content type.
    struct ContextFile {
        ContextFile() = default;
        ContextFile(const ContextFile&) = delete;
        ContextFile& operator=(const ContextFile&) = delete;
        ~ContextFile();
        plat::FileHandle hFile = plat::kInvalidFile;
        uint32_t dwSize = 0;
        std::string strMime;
    };

    std::unique_ptr<CHttpResponseT> _ProceedUploadContext(uint32_t nDesired);
    void _StartNextParam();
    void _SendValueSlice(uint32_t nDesired);
    void _WritePost(const void* pBuff, uint32_t cbyBuff, bool bValue);
    void _WritePostText(const char* szText);
    void _WritePostText(const std::string& strText);
    std::unique_ptr<CHttpResponseT> _ReleasePostResponse();
    void _ReleasePostContext();
    // The form in which a name or path goes on the wire, and its length.
    std::string _WireText(const std::optional<std::string>& text) const;
    uint32_t _WireLength(const std::optional<std::string>& text) const;
    uint32_t _ValueLength(const std::optional<std::string>& text) const;
    // What a file part's filename says: the base name of its path.
    static std::optional<std::string> _SentFileName(const std::optional<std::string>& path);
    const std::string& _BoundaryText() const;
    CHttpClientMapT::const_iterator _ParamAt(uint32_t index) const;

    std::optional<std::string> m_strBoundary;
    std::optional<std::string> m_strContentType;
    bool m_bUseUtf8 = false;
    uint32_t m_dwCodePage = 0;
    CHttpClientMapT m_mapParams;

    std::optional<std::string> m_strUserAgent;
    uint32_t m_dwAccessType = 0;
    std::optional<std::string> m_strProxy;
    std::optional<std::string> m_strProxyBypass;
    uint32_t m_dwOpenFlags = 0;
    std::function<bool()> m_abortCheck;
    std::shared_ptr<CHttpSessionT> m_sharedSession;
    uint32_t m_dwConnectTimeoutMs = kTimeoutMs;
    uint32_t m_dwReceiveTimeoutMs = kTimeoutMs;

    // The POST context.
    CHttpPostStatT m_statFirstEntry;
    CHttpPostStatT m_statLive;
    std::vector<std::unique_ptr<ContextFile>> m_arrFiles;
    std::optional<std::string> m_strCurrValue;  // the value of the text parameter in progress
    std::shared_ptr<CHttpSessionT> m_session;
    plat::UniqueInternetHandle m_hConnection;
    plat::UniqueInternetHandle m_hRequest;
    // File data is read ahead into this buffer, up to the end of the file's part; a slice that
    // fits lies whole in it, so that it goes out in one write.
    std::unique_ptr<uint8_t[]> m_pbyReadBuff;
    uint32_t m_dwReadBuffPos = 0;
    uint32_t m_dwReadBuffFill = 0;
};

}  // namespace Tavon
