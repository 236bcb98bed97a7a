#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>

#include "platform/internet.h"

namespace Tavon {

// Error codes of the layer. Below 100 general, 100-199 the layer's own logic, 400-599 the
// internet API, 600-999 other system calls, 1000 and above free for users of the layer.
namespace HttpError {
inline constexpr int32_t NotSpecified = 0;
inline constexpr int32_t Unexpected = 100;
inline constexpr int32_t IndexOutOfRange = 101;
inline constexpr int32_t OutOfMemory = 102;
inline constexpr int32_t InvalidUrl = 103;
inline constexpr int32_t PostContextNotStarted = 104;
inline constexpr int32_t FileShortRead = 105;
inline constexpr int32_t PostContextNotFinished = 106;
inline constexpr int32_t InvalidPort = 107;
inline constexpr int32_t StdException = 108;
inline constexpr int32_t InvalidEncodedUrl = 109;
inline constexpr int32_t InvalidUtf8 = 110;
inline constexpr int32_t ArithmeticError = 111;
inline constexpr int32_t ArithmeticOverflow = 112;
inline constexpr int32_t DivideByZero = 113;
inline constexpr int32_t FileExists = 114;
inline constexpr int32_t HttpQueryInfoFailed = 400;
inline constexpr int32_t InternetReadFileFailed = 401;
inline constexpr int32_t InternetOpenFailed = 402;
inline constexpr int32_t InternetConnectFailed = 403;
inline constexpr int32_t HttpOpenRequestFailed = 404;
inline constexpr int32_t HttpAddRequestHeadersFailed = 405;
inline constexpr int32_t HttpSendRequestFailed = 406;
inline constexpr int32_t HttpSendRequestExFailed = 407;
inline constexpr int32_t InternetWriteFileFailed = 408;
inline constexpr int32_t HttpEndRequestFailed = 409;
inline constexpr int32_t InternetSetOptionFailed = 410;
inline constexpr int32_t WideCharToMultiByteFailed = 600;
inline constexpr int32_t MultiByteToWideCharFailed = 601;
inline constexpr int32_t ReadFileFailed = 602;
inline constexpr int32_t OpenFileFailed = 603;
inline constexpr int32_t SetFilePointerFailed = 604;
inline constexpr int32_t GetFileSizeFailed = 605;
inline constexpr int32_t WriteFileFailed = 606;
// A file of the form that cannot go out: it cannot be opened or read, is not a regular file,
// or another process holds it.
inline constexpr int32_t FileCannotBeSent = 607;
inline constexpr int32_t UserDefined = 1000;
}  // namespace HttpError

// The message of an error code ("" for codes without a row of their own).
const char* HttpErrorMessageA(int32_t code);
const char16_t* HttpErrorMessageW(int32_t code);

// An exception with an owned narrow message, or none.
class errmsg_exceptionA : public std::exception {
public:
    errmsg_exceptionA() = default;
    explicit errmsg_exceptionA(const char* szMessage);
    ~errmsg_exceptionA() override = default;

    const char* what() const noexcept override;
    virtual const char* errmsg() const;  // "NULL" when there is no message
    virtual void seterrmsg(const char* szMessage);
    bool haserrmsg() const { return m_strMessage.has_value(); }

private:
    std::optional<std::string> m_strMessage;
};

// The layer's exception: a message, an error code and the system error of the failed call.
class httpclientexceptionA : public errmsg_exceptionA {
public:
    httpclientexceptionA() = default;
    httpclientexceptionA(const char* szMessage, int32_t nErrorCode, uint32_t dwOsError = 0);

    int32_t ErrorCode() const { return m_nErrorCode; }
    uint32_t OsError() const { return m_dwOsError; }
    // What the transport said about a failed internet call (None and "" for other failures).
    plat::InternetFailure Failure() const { return m_failure; }
    const std::string& TransportText() const { return m_strTransportText; }
    void SetTransportFailure(plat::InternetFailure failure, std::string text);

private:
    int32_t m_nErrorCode = 0;
    uint32_t m_dwOsError = 0;
    plat::InternetFailure m_failure = plat::InternetFailure::None;
    std::string m_strTransportText;
};

// The layer's exception for a file of the form that cannot be sent; names the file as it was
// given to AddParam.
class httpfileexceptionA : public httpclientexceptionA {
public:
    httpfileexceptionA(const char* szMessage, int32_t nErrorCode, uint32_t dwOsError,
                       std::string strFilePath);

    const std::string& FilePath() const { return m_strFilePath; }

private:
    std::string m_strFilePath;
};

// The same two with a UTF-16 message.
class errmsg_exceptionW : public std::exception {
public:
    errmsg_exceptionW() = default;
    explicit errmsg_exceptionW(const char16_t* szMessage);
    ~errmsg_exceptionW() override = default;

    const char* what() const noexcept override;  // a fixed narrow text; use errmsg()
    virtual const char16_t* errmsg() const;      // u"NULL" when there is no message
    virtual void seterrmsg(const char16_t* szMessage);
    bool haserrmsg() const { return m_strMessage.has_value(); }

private:
    std::optional<std::u16string> m_strMessage;
};

class httpclientexceptionW : public errmsg_exceptionW {
public:
    httpclientexceptionW() = default;
    httpclientexceptionW(const char16_t* szMessage, int32_t nErrorCode, uint32_t dwOsError = 0);

    int32_t ErrorCode() const { return m_nErrorCode; }
    uint32_t OsError() const { return m_dwOsError; }

private:
    int32_t m_nErrorCode = 0;
    uint32_t m_dwOsError = 0;
};

// The ways the layer raises its exceptions.
[[noreturn]] void ThrowHttpErrorByCode(int32_t code);
[[noreturn]] void ThrowHttpErrorByMessage(int32_t code, const char* szMessage);
// The code's text, with `szArg` in place of its "%s" when given, cut to 511 characters.
[[noreturn]] void ThrowHttpErrorWithOsError(int32_t code, uint32_t dwOsError,
                                            const char* szArg = nullptr);
// ThrowHttpErrorWithOsError for a failed internet call, carrying the calling thread's last
// internet failure and its text.
[[noreturn]] void ThrowHttpInternetError(int32_t code);
// An httpfileexceptionA for `szPath`, its message made as ThrowHttpErrorWithOsError makes it.
[[noreturn]] void ThrowHttpFileError(int32_t code, uint32_t dwOsError, const char* szPath);
[[noreturn]] void ThrowHttpErrorByCodeW(int32_t code);
[[noreturn]] void ThrowHttpErrorByMessageW(int32_t code, const char16_t* szMessage);
[[noreturn]] void ThrowHttpErrorWithOsErrorW(int32_t code, uint32_t dwOsError,
                                             const char16_t* szArg = nullptr);

// The narrow form of a wide exception: same code and system error, the message converted to
// the system code page (no message when that fails).
httpclientexceptionA NarrowException(const httpclientexceptionW& e);

// A 32-bit size computation; an overflow raises error 112.
uint32_t CheckedAdd(uint32_t a, uint32_t b);
uint32_t CheckedMul(uint32_t a, uint32_t b);

}  // namespace Tavon
