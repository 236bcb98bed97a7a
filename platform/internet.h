#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

// The internet API the HTTP layer stands on, over libcurl. Push-style: the request head goes out
// with the total body length, then every write hands one slice over and returns once the
// transport has taken all of it. Every call that fails returns false or null and sets the
// calling thread's last error (InternetLastError).
// On Windows (platform/win/internet.cpp) each call forwards to its WinInet namesake and the last
// error is WinInet's or the system's own code; how the abort check and the time-outs are kept
// there is said in that file.
namespace plat {

struct InternetObject;
using HINTERNET = InternetObject*;

// Access types of InternetOpen.
inline constexpr uint32_t kAccessPreconfig =
    0;  // proxies from the environment, as libcurl reads them
inline constexpr uint32_t kAccessDirect = 1;
inline constexpr uint32_t kAccessProxy = 3;  // the named proxy, except for the bypass list

// Options of InternetSetOption.
inline constexpr uint32_t kOptionConnectTimeout = 2;  // milliseconds
inline constexpr uint32_t kOptionReceiveTimeout = 6;  // milliseconds without progress

// Request flags that change what goes over the wire.
inline constexpr uint32_t kFlagSecure = 0x00800000;  // https

// Header flags and queries.
inline constexpr uint32_t kAddHeaderAdd = 0x20000000;
inline constexpr uint32_t kQueryStatusCode = 19;
inline constexpr uint32_t kQueryStatusText = 20;
inline constexpr uint32_t kQueryFlagNumber = 0x20000000;

// Last-error values that are not system errno values: 12000 + the libcurl error code, and:
inline constexpr uint32_t kErrorInternetBase = 12000;
inline constexpr uint32_t kErrorTimeout = 12002;
inline constexpr uint32_t kErrorOperationCancelled = 12017;  // the connection's abort check
inline constexpr uint32_t kErrorInvalidOption = 12009;
inline constexpr uint32_t kErrorIncorrectHandleType = 12018;
inline constexpr uint32_t kErrorIncorrectHandleState = 12019;
inline constexpr uint32_t kErrorHeaderNotFound = 12150;
inline constexpr uint32_t kErrorInsufficientBuffer = 122;

HINTERNET InternetOpen(const char* szAgent, uint32_t dwAccessType, const char* szProxy,
                       const char* szProxyBypass, uint32_t dwFlags);
HINTERNET InternetConnect(HINTERNET hInternet, const char* szServerName, uint16_t nPort);
bool InternetSetOption(HINTERNET hObject, uint32_t dwOption, const void* pBuffer,
                       uint32_t dwBufferLength);
// Asked while a call on a request of this connection waits on the network, at least every
// 250 ms; once it says true the call fails with kErrorOperationCancelled. Requests opened
// afterwards take the check along; an empty function removes it.
bool InternetSetAbortCheck(HINTERNET hConnect, std::function<bool()> check);
HINTERNET HttpOpenRequest(HINTERNET hConnect, const char* szVerb, const char* szObjectName,
                          const char* szVersion, const char* szAcceptType, uint32_t dwFlags);
// `szHeaders` holds one or more "Name: value\r\n" lines, `dwLength` bytes of them.
bool HttpAddRequestHeaders(HINTERNET hRequest, const char* szHeaders, uint32_t dwLength,
                           uint32_t dwModifiers);
// Connects, sends the head announcing `dwTotalLength` body bytes and waits until the
// transport asks for the body.
bool HttpSendRequestEx(HINTERNET hRequest, uint32_t dwTotalLength);
// Hands `dwLength` bytes over and waits until the transport has taken them (or some of them:
// `*pdwWritten` says how many).
bool InternetWriteFile(HINTERNET hRequest, const void* pBuffer, uint32_t dwLength,
                       uint32_t* pdwWritten);
// Waits until the response head has arrived.
bool HttpEndRequest(HINTERNET hRequest);
// kQueryStatusCode | kQueryFlagNumber: a uint32_t; kQueryStatusText: the reason phrase with its
// terminator (with a null or short buffer: false, kErrorInsufficientBuffer and the size needed).
bool HttpQueryInfo(HINTERNET hRequest, uint32_t dwInfoLevel, void* pBuffer,
                   uint32_t* pdwBufferLength);
// Reads up to `dwLength` body bytes; *pdwRead = 0 at the end of the body.
bool InternetReadFile(HINTERNET hRequest, void* pBuffer, uint32_t dwLength, uint32_t* pdwRead);
bool InternetCloseHandle(HINTERNET hObject);

// What a failed call ran into, as far as the transport can tell: enough to say why in plain
// words. Kept beside the last error of the calling thread.
enum class InternetFailure : uint8_t {
    None,
    Other,
    CertificateUntrusted,     // the chain does not end at a trusted certificate
    CertificateNameMismatch,  // trusted, but issued for another host name
    CertificateExpired,       // expired or not yet valid
    CertificateInvalid,       // refused for another reason
    CaFileUnusable,           // the trusted bundle is missing or unreadable
    TlsFailed,                // no TLS session could be set up
    HostNotFound,
    ProxyNotFound,
    ConnectionRefused,
    ProxyUnreachable,
    ConnectFailed,    // no route, network down and the like
    ConnectTimedOut,  // the connect time-out ran out
    ReceiveTimedOut,  // nothing moved for the receive time-out
    AnswerTimedOut,   // the answer took longer than the receive time-out in all
    ConnectionCut,    // the peer hung up mid-request or mid-answer
    Cancelled,        // the connection's abort check said so
};

// The last error of the calling thread: a system errno value, or 12000 and above for failures
// that the system did not report. The text describes the last failure for diagnostics.
uint32_t InternetLastError();
const char* InternetLastErrorText();
InternetFailure InternetLastFailure();
// Without a failure of its own: kErrorTimeout is ReceiveTimedOut, kErrorOperationCancelled is
// Cancelled, anything else Other.
void SetInternetLastError(uint32_t dwError, const char* szText = "");
void SetInternetLastError(uint32_t dwError, const char* szText, InternetFailure failure);

// Closes a handle on scope exit.
struct InternetHandleCloser {
    void operator()(HINTERNET h) const { InternetCloseHandle(h); }
};
using UniqueInternetHandle = std::unique_ptr<InternetObject, InternetHandleCloser>;

}  // namespace plat
