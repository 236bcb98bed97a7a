/*
 * Maps the layer's error codes to message texts, and builds and throws its exception types. One
 * macro table yields a narrow array and a UTF-16 array with the same codes and texts. A lookup
 * folds a code onto a table row, and the throw helpers put an optional argument in place of the
 * text's "%s" before throwing. The narrow helpers throw httpclientexceptionA or httpfileexceptionA
 * and the W helpers throw httpclientexceptionW; NarrowException turns a W exception into a narrow
 * one.
 */
#include "http/exceptions.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/codepage.h"

namespace Tavon {

namespace {

// One table for both widths: the same texts as narrow and as UTF-16 literals.
#define TAVON_ERROR_ROWS(X)                                            \
    X(0, "Not specified")                                              \
    X(100, "Unexpected error occurred.")                               \
    X(101, "The index is out of range.")                               \
    X(102, "Out of memory.")                                           \
    X(103, "The requested URL is not a valid URL.")                    \
    X(104, "The post context is not started yet.")                     \
    X(105, "Couldn't read expected bytes from a file.")                \
    X(106, "The post context has not been finished yet.")              \
    X(107, "The port number is not valid.")                            \
    X(108, "std::exception occurred.")                                 \
    X(109, "The encoded URL is not valid.")                            \
    X(110, "The UTF8 string contains an invalid character.")           \
    X(111, "An unexpected arithmetic error has been occurred.")        \
    X(112, "An arithmetic overflow error has been occurred.")          \
    X(113, "An interger divide by zero exception has been occurred.")  \
    X(114, "The file (%s) aleady exists.")                             \
    X(200, "")                                                         \
    X(400, "::HttpQueryInfo failed.")                                  \
    X(401, "::InternetReadFile failed.")                               \
    X(402, "::InternetOpen failed.")                                   \
    X(403, "::InternetConnect failed.")                                \
    X(404, "::HttpOpenRequest failed.")                                \
    X(405, "::HttpAddRequestHeaders failed.")                          \
    X(406, "::HttpSendRequest failed.")                                \
    X(407, "::HttpSendRequestEx failed.")                              \
    X(408, "::InternetWriteFile failed.")                              \
    X(409, "::HttpEndRequest failed.")                                 \
    X(410, "::InternetSetOption failed.")                              \
    X(600, "::WideCharToMultiByte failed.")                            \
    X(601, "::MultiByteToWideChar failed.")                            \
    X(602, "::ReadFile failed.")                                       \
    X(603, "OpenFile (::CreateFile) failed (\"%s\").")                 \
    X(604, "::SetFilePointer failed.")                                 \
    X(605, "::GetFileSize failed (\"%s\").")                           \
    X(606, "::WriteFile failed (\"%s\").")                             \
    X(607, "The file (\"%s\") can not be opened or read for sending.") \
    X(1000, "user-defined error message")

template <typename Char>
struct Row {
    int32_t code;
    const Char* text;
};

// The same macro row is expanded twice; u"" in front of the narrow literal makes the concatenation
// a UTF-16 literal.
#define TAVON_NARROW_ROW(code, text) Row<char>{code, text},
#define TAVON_WIDE_ROW(code, text) Row<char16_t>{code, u"" text},

// Both arrays have one entry per table row, in the same order.
constexpr Row<char> kRowsA[] = {TAVON_ERROR_ROWS(TAVON_NARROW_ROW)};
constexpr Row<char16_t> kRowsW[] = {TAVON_ERROR_ROWS(TAVON_WIDE_ROW)};

// The row a code is looked up in: ranges from 200 on fold onto their first hundred.
int32_t RowOf(int32_t code) {
    // Every code from 1000 up shares the user-defined row.
    if (code >= 1000) {
        return 1000;
    }
    // Bases are tried from the highest, and a code keeps its last two digits on top of the first
    // base it reaches. So 506 gives 406 ("::HttpSendRequest failed."), 350 gives 250, which has no
    // row, and 150 stays 150.
    for (int32_t base : {600, 400, 200, 100}) {
        if (code >= base) {
            return base + code % 100;
        }
    }
    // Codes below 100, negative ones included, are looked up unchanged.
    return code;
}

template <typename Char, size_t N>
const Char* Lookup(const Row<Char> (&rows)[N], int32_t code, const Char* missing) {
    const int32_t row = RowOf(code);
    // A linear search; a code with no row gives `missing`, which both callers pass as an empty
    // text.
    for (const auto& r : rows) {
        if (r.code == row) {
            return r.text;
        }
    }
    return missing;
}

constexpr size_t kMaxFormatted = 511;

// The code's text with `arg` in place of its first "%s", cut to 511 characters.
template <typename Char>
std::basic_string<Char> Format(const Char* text, const Char* arg) {
    std::basic_string<Char> result(text);
    if (arg) {
        const Char pattern[] = {Char('%'), Char('s'), Char(0)};
        // Only the first "%s" is replaced, and with a null arg the text keeps its "%s". For code
        // 603 and "a.txt" the result is OpenFile (::CreateFile) failed ("a.txt").
        const auto at = result.find(pattern);
        if (at != std::basic_string<Char>::npos) {
            result.replace(at, 2, arg);
        }
    }
    if (result.size() > kMaxFormatted) {
        result.resize(kMaxFormatted);
    }
    return result;
}

}  // namespace

const char* HttpErrorMessageA(int32_t code) {
    return Lookup(kRowsA, code, "");
}
const char16_t* HttpErrorMessageW(int32_t code) {
    return Lookup(kRowsW, code, u"");
}

errmsg_exceptionA::errmsg_exceptionA(const char* szMessage) {
    seterrmsg(szMessage);
}

const char* errmsg_exceptionA::what() const noexcept {
    return errmsg();
}

const char* errmsg_exceptionA::errmsg() const {
    // Without a message, as when copying it ran out of memory, the text "NULL" is given.
    return m_strMessage ? m_strMessage->c_str() : "NULL";
}

void errmsg_exceptionA::seterrmsg(const char* szMessage) {
    m_strMessage.reset();
    if (szMessage) {
        try {
            m_strMessage = szMessage;
        } catch (const std::bad_alloc&) {
            // Thrown without a message rather than not at all.
        }
    }
}

httpclientexceptionA::httpclientexceptionA(const char* szMessage, int32_t nErrorCode,
                                           uint32_t dwOsError)
    : errmsg_exceptionA(szMessage), m_nErrorCode(nErrorCode), m_dwOsError(dwOsError) {}

void httpclientexceptionA::SetTransportFailure(plat::InternetFailure failure, std::string text) {
    m_failure = failure;
    m_strTransportText = std::move(text);
}

httpfileexceptionA::httpfileexceptionA(const char* szMessage, int32_t nErrorCode,
                                       uint32_t dwOsError, std::string strFilePath)
    : httpclientexceptionA(szMessage, nErrorCode, dwOsError),
      m_strFilePath(std::move(strFilePath)) {}

errmsg_exceptionW::errmsg_exceptionW(const char16_t* szMessage) {
    seterrmsg(szMessage);
}

const char* errmsg_exceptionW::what() const noexcept {
    // what() must return a narrow text, so the wide exception reports a fixed name; its message is
    // read through errmsg.
    return "Tavon::errmsg_exceptionW";
}

const char16_t* errmsg_exceptionW::errmsg() const {
    return m_strMessage ? m_strMessage->c_str() : u"NULL";
}

void errmsg_exceptionW::seterrmsg(const char16_t* szMessage) {
    m_strMessage.reset();
    if (szMessage) {
        try {
            m_strMessage = szMessage;
        } catch (const std::bad_alloc&) {
        }
    }
}

httpclientexceptionW::httpclientexceptionW(const char16_t* szMessage, int32_t nErrorCode,
                                           uint32_t dwOsError)
    : errmsg_exceptionW(szMessage), m_nErrorCode(nErrorCode), m_dwOsError(dwOsError) {}

void ThrowHttpErrorByCode(int32_t code) {
    // The OS error is 0 here.
    throw httpclientexceptionA(HttpErrorMessageA(code), code, 0);
}

void ThrowHttpErrorByMessage(int32_t code, const char* szMessage) {
    throw httpclientexceptionA(szMessage, code, 0);
}

void ThrowHttpErrorWithOsError(int32_t code, uint32_t dwOsError, const char* szArg) {
    std::optional<std::string> message;
    try {
        message = Format(HttpErrorMessageA(code), szArg);
    } catch (const std::exception&) {
        // Unformatted when formatting fails.
        throw httpclientexceptionA(HttpErrorMessageA(code), code, dwOsError);
    }
    // Thrown outside the try, so the handler above does not catch this exception.
    throw httpclientexceptionA(message->c_str(), code, dwOsError);
}

void ThrowHttpInternetError(int32_t code) {
    // Both are read first, before formatting and allocating run, so they are the values left by
    // the failed internet call.
    const uint32_t osError = plat::InternetLastError();
    const plat::InternetFailure failure = plat::InternetLastFailure();
    try {
        // This call always throws; the handler adds the transport details to the thrown object,
        // and `throw;` rethrows that same object.
        ThrowHttpErrorWithOsError(code, osError);
    } catch (httpclientexceptionA& e) {
        try {
            e.SetTransportFailure(failure, plat::InternetLastErrorText());
        } catch (const std::bad_alloc&) {
            // When there is no memory for the error text, the failure kind is still attached, with
            // an empty text.
            e.SetTransportFailure(failure, {});
        }
        throw;
    }
}

void ThrowHttpFileError(int32_t code, uint32_t dwOsError, const char* szPath) {
    try {
        const std::string message = Format(HttpErrorMessageA(code), szPath);
        // This throw leaves the try, since only bad_alloc is caught; running out of memory while
        // building the message or the path throws OutOfMemory instead. A null path keeps "%s" in
        // the message and stores an empty path.
        throw httpfileexceptionA(message.c_str(), code, dwOsError, szPath ? szPath : "");
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }
}

void ThrowHttpErrorByCodeW(int32_t code) {
    throw httpclientexceptionW(HttpErrorMessageW(code), code, 0);
}

void ThrowHttpErrorByMessageW(int32_t code, const char16_t* szMessage) {
    throw httpclientexceptionW(szMessage, code, 0);
}

void ThrowHttpErrorWithOsErrorW(int32_t code, uint32_t dwOsError, const char16_t* szArg) {
    std::optional<std::u16string> message;
    try {
        message = Format(HttpErrorMessageW(code), szArg);
    } catch (const std::exception&) {
        throw httpclientexceptionW(HttpErrorMessageW(code), code, dwOsError);
    }
    throw httpclientexceptionW(message->c_str(), code, dwOsError);
}

httpclientexceptionA NarrowException(const httpclientexceptionW& e) {
    std::optional<std::string> narrow;
    if (e.haserrmsg()) {
        // Converted to the system code page. With no message, or when conversion gives nothing,
        // the narrow exception has no message and its errmsg gives "NULL".
        narrow = plat::WideToMultiByte(plat::kCodePageSystem, e.errmsg());
    }
    return httpclientexceptionA(narrow ? narrow->c_str() : nullptr, e.ErrorCode(), e.OsError());
}

uint32_t CheckedAdd(uint32_t a, uint32_t b) {
    // Tested as a > max − b so the test itself cannot overflow: 0xFFFFFFF0 + 0x20 throws, while
    // 0xFFFFFFF0 + 0x0F returns 0xFFFFFFFF.
    if (a > std::numeric_limits<uint32_t>::max() - b) {
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
    return a + b;
}

uint32_t CheckedMul(uint32_t a, uint32_t b) {
    // An a of 0 skips the division and gives 0; 65536 × 65536 throws, because max / 65536 is
    // 65535.
    if (a != 0 && b > std::numeric_limits<uint32_t>::max() / a) {
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
    return a * b;
}

}  // namespace Tavon
