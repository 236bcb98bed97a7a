// What a WinInet error code tells about the failure, and the system's text for it.
#include <windows.h>

#include <wininet.h>

#include <string>

#include "platform/internet.h"
#include "platform/win/internet_errors.h"

namespace plat {

namespace {

// The system's text for a WinInet or system error, without its line end.
std::string SystemText(uint32_t code) {
    char* buffer = nullptr;
    // WinInet's own codes, from INTERNET_ERROR_BASE to INTERNET_ERROR_LAST, have their texts in
    // wininet.dll's message table, so those are looked up from its module handle. Every other code
    // is looked up in the system table, which ignores the module argument.
    const DWORD from = code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST
                           ? FORMAT_MESSAGE_FROM_HMODULE
                           : FORMAT_MESSAGE_FROM_SYSTEM;
    // ALLOCATE_BUFFER makes the system allocate the text with LocalAlloc, which is why LocalFree
    // follows. IGNORE_INSERTS leaves any %1-style placeholders as literal text, since no arguments
    // are passed.
    const DWORD n = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | from,
        ::GetModuleHandleA("wininet.dll"), code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = n && buffer ? std::string(buffer, n) : std::string();
    ::LocalFree(buffer);
    // Message-table texts end in a line break, so "The operation timed out\r\n" comes back as "The
    // operation timed out".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    // A code with no text in either table still gets a message, for example 99999 becomes "WinInet
    // error 99999".
    return text.empty() ? "WinInet error " + std::to_string(code) : text;
}

}  // namespace

namespace win {

// Sorts a WinInet code into the layer's failure kinds. Certificate errors are split into
// untrusted, name mismatch, expired and a catch-all invalid group, and any unlisted code is Other.
InternetFailure FailureOf(uint32_t code, CallPhase phase) {
    switch (code) {
        case ERROR_INTERNET_INVALID_CA:
            return InternetFailure::CertificateUntrusted;
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
            return InternetFailure::CertificateNameMismatch;
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
            return InternetFailure::CertificateExpired;
        case ERROR_INTERNET_SEC_INVALID_CERT:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
        case ERROR_INTERNET_SEC_CERT_NO_REV:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
            return InternetFailure::CertificateInvalid;
        case ERROR_INTERNET_SECURITY_CHANNEL_ERROR:
            return InternetFailure::TlsFailed;
        case ERROR_INTERNET_NAME_NOT_RESOLVED:
            return InternetFailure::HostNotFound;
        case ERROR_INTERNET_CANNOT_CONNECT:
            return InternetFailure::ConnectFailed;
        case ERROR_INTERNET_TIMEOUT:
            // The same code means different things by phase: it is ConnectTimedOut while
            // connecting and ReceiveTimedOut in any later call.
            return phase == CallPhase::Connect ? InternetFailure::ConnectTimedOut
                                               : InternetFailure::ReceiveTimedOut;
        case ERROR_INTERNET_CONNECTION_ABORTED:
        case ERROR_INTERNET_CONNECTION_RESET:
        // A reply without a valid status counts as a cut connection, the same kind HttpEndRequest
        // reports itself when no status arrived.
        case ERROR_HTTP_INVALID_SERVER_RESPONSE:
            return InternetFailure::ConnectionCut;
        case ERROR_INTERNET_OPERATION_CANCELLED:
            return InternetFailure::Cancelled;
        default:
            return InternetFailure::Other;
    }
}

bool FailFromSystem(CallPhase phase) {
    // The code is read before SystemText runs, because its FormatMessage and LocalFree calls could
    // overwrite the thread's last error. Always returning false lets callers write "return
    // FailFromSystem(...)".
    const uint32_t code = ::GetLastError();
    SetInternetLastError(code, SystemText(code).c_str(), FailureOf(code, phase));
    return false;
}

}  // namespace win
}  // namespace plat
