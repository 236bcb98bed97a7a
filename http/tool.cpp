/*
 * Turns each platform internet, file and conversion call into a call that throws on failure.
 * Argument checks raise the not-specified error with a message naming the method, platform
 * failures raise the call's own error code, and allocation failures become the out-of-memory code.
 * Handles nest by parameter: a connection is opened on an internet handle, and a request on a
 * connection. The A class works in narrow text; its GetMimeType delegates to the W class and
 * narrows any wide exception it raises.
 */
#include "http/tool.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "http/exceptions.h"
#include "platform/codepage.h"
#include "platform/guid.h"
#include "platform/mime_sniffer.h"

namespace Tavon {

namespace {

// Returned whenever the content type cannot be told from the file.
constexpr const char* kOctetStream = "application/octet-stream";
// Only this many leading bytes are read for sniffing; a shorter file is sniffed on what it has.
constexpr size_t kSniffBytes = 256;

// Marked noreturn so that code after a failed platform call is known never to run.
[[noreturn]] void ThrowInternet(int32_t code) {
    ThrowHttpInternetError(code);
}

// Turns a failed precondition into the not-specified error carrying szMessage; a pointer argument
// converts to false when null.
void Require(bool ok, const char* szMessage) {
    if (!ok) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified, szMessage);
    }
}

}  // namespace

plat::HINTERNET CHttpToolA::OpenInternet(const char* szAgent, uint32_t dwAccessType,
                                         const char* szProxy, const char* szProxyBypass,
                                         uint32_t dwFlags) {
    plat::HINTERNET h = plat::InternetOpen(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags);
    if (!h) {
        ThrowInternet(HttpError::InternetOpenFailed);
    }
    return h;
}

plat::HINTERNET CHttpToolA::OpenConnection(plat::HINTERNET hInternet, const char* szServerAddr,
                                           uint16_t nPort) {
    Require(hInternet, "CHttpToolA::OpenConnection: hInternet can not be NULL.");
    Require(szServerAddr, "CHttpToolA::OpenConnection: szServerAddr can not be NULL.");
    // An empty host name is refused here, before any platform call.
    Require(*szServerAddr, "CHttpToolA::OpenConnection: szServerAddr can not be an empty string.");
    plat::HINTERNET h = plat::InternetConnect(hInternet, szServerAddr, nPort);
    if (!h) {
        ThrowInternet(HttpError::InternetConnectFailed);
    }
    return h;
}

void CHttpToolA::SetOption(plat::HINTERNET hObject, uint32_t dwOption, const void* pBuffer,
                           uint32_t dwLength) {
    if (!plat::InternetSetOption(hObject, dwOption, pBuffer, dwLength)) {
        ThrowInternet(HttpError::InternetSetOptionFailed);
    }
}

void CHttpToolA::SetAbortCheck(plat::HINTERNET hConnection, std::function<bool()> check) {
    if (!plat::InternetSetAbortCheck(hConnection, std::move(check))) {
        ThrowInternet(HttpError::InternetSetOptionFailed);
    }
}

plat::HINTERNET CHttpToolA::OpenRequest(plat::HINTERNET hConnection, const char* szObjectName,
                                        uint32_t dwFlags) {
    Require(hConnection, "CHttpToolA::OpenRequest: hConnection can not be NULL.");
    Require(szObjectName, "CHttpToolA::OpenRequest: szObjectName can not be NULL.");
    Require(*szObjectName, "CHttpToolA::OpenRequest: szObjectName can not be an empty string.");
    // Every request opened here is a POST over HTTP/1.1 that accepts any content type.
    plat::HINTERNET h =
        plat::HttpOpenRequest(hConnection, "POST", szObjectName, "HTTP/1.1", "*/*", dwFlags);
    if (!h) {
        ThrowInternet(HttpError::HttpOpenRequestFailed);
    }
    return h;
}

void CHttpToolA::AddHeader(plat::HINTERNET hRequest, const char* szName, const char* szValue) {
    Require(hRequest, "CHttpToolA::AddHeader: hRequest can not be NULL.");
    Require(szName, "CHttpToolA::AddHeader: szName can not be NULL.");
    std::string line;
    try {
        // Each header is sent as one "Name: value" line ending in CRLF; a null value gives an
        // empty value. Example: "Content-Type" and "text/plain" give a 26-byte line.
        line = std::string(szName) + ": " + (szValue ? szValue : "") + "\r\n";
    } catch (const std::bad_alloc&) {
        // A failed concatenation is reported as the out-of-memory code instead of letting
        // bad_alloc escape.
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }
    if (!plat::HttpAddRequestHeaders(hRequest, line.c_str(), static_cast<uint32_t>(line.size()),
                                     plat::kAddHeaderAdd)) {
        ThrowInternet(HttpError::HttpAddRequestHeadersFailed);
    }
}

void CHttpToolA::SendRequestEx(plat::HINTERNET hRequest, uint32_t dwTotal) {
    Require(hRequest, "CHttpToolA::SendRequestEx: hRequest can not be NULL.");
    // dwTotal is the full body size, announced before any body byte is written.
    if (!plat::HttpSendRequestEx(hRequest, dwTotal)) {
        ThrowInternet(HttpError::HttpSendRequestExFailed);
    }
}

void CHttpToolA::InternetWriteFile(plat::HINTERNET hRequest, const uint8_t* pbyBuff,
                                   uint32_t cbyBuff) {
    Require(hRequest, "CHttpToolA::InternetWriteFile: hRequest can not be NULL.");
    Require(pbyBuff, "CHttpToolA::InternetWriteFile: pbyBuff can not be NULL.");
    // A zero-length write is refused rather than treated as a no-op.
    Require(cbyBuff != 0, "CHttpToolA::InternetWriteFile: cbyBuff can not be zero.");
    // The platform may accept fewer bytes than offered, so the loop resumes where it stopped.
    // Example: 10,000 bytes accepted as 8,192 and then 1,808 take two passes. A call reporting 0
    // written throws instead of looping forever.
    while (cbyBuff > 0) {
        uint32_t written = 0;
        if (!plat::InternetWriteFile(hRequest, pbyBuff, cbyBuff, &written) || written == 0) {
            ThrowInternet(HttpError::InternetWriteFileFailed);
        }
        pbyBuff += written;
        cbyBuff -= written;
    }
}

void CHttpToolA::EndRequest(plat::HINTERNET hRequest) {
    Require(hRequest, "CHttpToolA::EndRequest: hRequest can not be NULL.");
    if (!plat::HttpEndRequest(hRequest)) {
        ThrowInternet(HttpError::HttpEndRequestFailed);
    }
}

uint32_t CHttpToolA::QueryStatusCode(plat::HINTERNET hRequest) {
    uint32_t status = 0;
    uint32_t size = sizeof status;
    // The number flag asks for the code as an integer written into status rather than as text.
    if (!plat::HttpQueryInfo(hRequest, plat::kQueryStatusCode | plat::kQueryFlagNumber, &status,
                             &size)) {
        ThrowInternet(HttpError::HttpQueryInfoFailed);
    }
    return status;
}

std::string CHttpToolA::GetStatusText(plat::HINTERNET hRequest) {
    Require(hRequest, "CHttpToolA::GetStatusText: hRequest can not be NULL.");
    uint32_t size = 0;
    // This first pass has no buffer and only learns the size. The insufficient-buffer error is the
    // expected outcome here; any other failure throws.
    if (!plat::HttpQueryInfo(hRequest, plat::kQueryStatusText, nullptr, &size) &&
        plat::InternetLastError() != plat::kErrorInsufficientBuffer) {
        ThrowInternet(HttpError::HttpQueryInfoFailed);
    }
    std::string text;
    try {
        text.resize(size);
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }
    if (!plat::HttpQueryInfo(hRequest, plat::kQueryStatusText, text.data(), &size)) {
        ThrowInternet(HttpError::HttpQueryInfoFailed);
    }
    // The second query sets size to the length it wrote, and the string is trimmed to that.
    text.resize(size);
    return text;
}

uint32_t CHttpToolA::InternetReadFile(plat::HINTERNET hRequest, uint8_t* pbyBuff,
                                      uint32_t cbyBuff) {
    uint32_t read = 0;
    // A successful read of 0 bytes is returned as 0, which is how the end of the body shows.
    if (!plat::InternetReadFile(hRequest, pbyBuff, cbyBuff, &read)) {
        ThrowInternet(HttpError::InternetReadFileFailed);
    }
    return read;
}

plat::FileHandle CHttpToolA::OpenFile(const char* szFilePath) {
    Require(szFilePath, "CHttpToolA::OpenFile: szFilePath can not be NULL.");
    // The result is not checked, so the invalid marker reaches the caller without an exception.
    return plat::OpenFileForRead(szFilePath);
}

plat::FileHandle CHttpToolA::OpenFileForSending(const char* szFilePath) {
    Require(szFilePath, "CHttpToolA::OpenFileForSending: szFilePath can not be NULL.");
    const plat::FileHandle hFile = plat::OpenFileForRead(szFilePath);
    if (hFile == plat::kInvalidFile) {
        ThrowHttpFileError(HttpError::FileCannotBeSent, plat::LastSystemError(), szFilePath);
    }
    // Held shared while the context lasts: removal by another program (which holds a file
    // alone while it overwrites it) waits for no one and keeps the file instead; a file being
    // overwritten is not sent.
    if (!plat::TryLockFile(hFile, plat::FileLock::Shared)) {
        // The system error is saved before CloseFile, which could change it.
        const uint32_t error = plat::LastSystemError();
        plat::CloseFile(hFile);
        ThrowHttpFileError(HttpError::FileCannotBeSent, error, szFilePath);
    }
    return hFile;
}

uint32_t CHttpToolA::GetFileSize(plat::FileHandle hFile, const char* szFilePath) {
    Require(hFile != plat::kInvalidFile, "CHttpToolA::GetFileSize: hFile can not be NULL.");
    Require(szFilePath, "CHttpToolA::GetFileSize: szFilePath can not be NULL.");
    const auto size = plat::FileSize(hFile);
    if (!size) {
        ThrowHttpErrorWithOsError(HttpError::GetFileSizeFailed, plat::LastSystemError(),
                                  szFilePath);
    }
    // Sizes are 32-bit here; 0xFFFFFFFF would read as the failure value.
    if (*size >= 0xFFFFFFFFull) {
        // Example: a file of 4,294,967,295 bytes is refused, while one byte smaller passes.
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
    return static_cast<uint32_t>(*size);
}

uint32_t CHttpToolA::ReadFile(plat::FileHandle hFile, uint8_t* pbyBuff, uint32_t cbyBuff) {
    // A short read is not an error: the count actually read is returned, which is 0 at end of
    // file.
    const auto read = plat::ReadFile(hFile, pbyBuff, cbyBuff);
    if (!read) {
        ThrowHttpErrorWithOsError(HttpError::ReadFileFailed, plat::LastSystemError());
    }
    return static_cast<uint32_t>(*read);
}

std::string CHttpToolA::GetMimeType(plat::FileHandle hFile, uint32_t codePage) {
    try {
        // Callers of the A class see only narrow exceptions, because the wide one is converted and
        // rethrown.
        return CHttpToolW::GetMimeType(hFile, codePage);
    } catch (const httpclientexceptionW& e) {
        throw NarrowException(e);
    }
}

std::optional<std::string> CHttpToolA::CreateUploadBoundary() {
    // Without a GUID no boundary is made and the caller decides what to do; nothing is thrown
    // here.
    const auto guid = plat::NewGuid();
    if (!guid) {
        return std::nullopt;
    }
    // 44 bytes hold the 10-character prefix, 32 hex digits and the final dash (43 characters),
    // plus the terminator, given a 32-bit field, two 16-bit fields and eight byte fields.
    char text[44];
    std::snprintf(text, sizeof text,
                  "----PELIN-%.08x%.04x%.04x%.02x%.02x%.02x%.02x%.02x%.02x%.02x%.02x-", guid->data1,
                  guid->data2, guid->data3, guid->data4[0], guid->data4[1], guid->data4[2],
                  guid->data4[3], guid->data4[4], guid->data4[5], guid->data4[6], guid->data4[7]);
    return std::string(text);
}

std::optional<std::string> CHttpToolW::Unicode2Ansi(const char16_t* szWide, uint32_t codePage) {
    // Only the explicit UTF-8 and UTF-7 numbers are refused; 0 passes even though it is handled as
    // UTF-8.
    if (codePage == plat::kCodePageUtf8 || codePage == plat::kCodePageUtf7) {
        ThrowHttpErrorByMessageW(HttpError::NotSpecified,
                                 u"CHttpToolW::Unicode2Ansi: CP_UTF8 and CP_UTF7 can not be used "
                                 u"for the CodePage parameter.");
    }
    // Checked after the code page, so a refused code page throws even for null input.
    if (!szWide) {
        return std::nullopt;
    }
    // Text the code page cannot represent makes the platform call fail, and that becomes
    // WideCharToMultiByteFailed with the system error.
    auto text = plat::WideToMultiByte(codePage, szWide);
    if (!text) {
        ThrowHttpErrorWithOsErrorW(HttpError::WideCharToMultiByteFailed, plat::LastSystemError());
    }
    return text;
}

std::optional<std::u16string> CHttpToolW::Ansi2Unicode(const char* szText) {
    if (!szText) {
        return std::nullopt;
    }
    // Always converts from the system code page; no code page can be chosen.
    auto wide = plat::MultiByteToWide(plat::kCodePageSystem, szText);
    if (!wide) {
        ThrowHttpErrorWithOsErrorW(HttpError::MultiByteToWideCharFailed, plat::LastSystemError());
    }
    return wide;
}

std::string CHttpToolW::GetMimeType(plat::FileHandle hFile, uint32_t codePage) {
    if (codePage == plat::kCodePageUtf8 || codePage == plat::kCodePageUtf7) {
        ThrowHttpErrorByMessageW(HttpError::NotSpecified,
                                 u"CHttpToolW::GetMimeType: CP_UTF8 and CP_UTF7 can not be used "
                                 u"for the CodePage parameter.");
    }
    if (hFile == plat::kInvalidFile) {
        return kOctetStream;
    }
    uint8_t head[kSniffBytes];
    // A file shorter than 256 bytes gives a short read and the sniffer sees only those bytes; an
    // empty file gives 0.
    const auto read = plat::ReadFile(hFile, head, sizeof head);
    if (!read) {
        ThrowHttpErrorWithOsErrorW(HttpError::ReadFileFailed, plat::LastSystemError());
    }
    // Rewinding returns the file to byte 0 so the caller's later reads start at the beginning; a
    // failed rewind throws rather than leave the file part-read.
    if (!plat::RewindFile(hFile)) {
        ThrowHttpErrorWithOsErrorW(HttpError::SetFilePointerFailed, plat::LastSystemError());
    }
    const auto type = plat::SniffMimeType(head, *read);
    if (!type) {
        return kOctetStream;
    }
    // Unicode2Ansi returns nullopt only for null input and otherwise throws or returns text, so
    // this dereference always has a value.
    return *Unicode2Ansi(type->c_str(), codePage);
}

}  // namespace Tavon
