#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/internet.h"

namespace Tavon {

// The internet and file calls of the layer, one platform call each; every failure becomes an
// httpclientexceptionA with the call's error code and the system error.
class CHttpToolA {
public:
    static plat::HINTERNET OpenInternet(const char* szAgent, uint32_t dwAccessType,
                                        const char* szProxy, const char* szProxyBypass,
                                        uint32_t dwFlags);
    static plat::HINTERNET OpenConnection(plat::HINTERNET hInternet, const char* szServerAddr,
                                          uint16_t nPort);
    static void SetOption(plat::HINTERNET hObject, uint32_t dwOption, const void* pBuffer,
                          uint32_t dwLength);
    static void SetAbortCheck(plat::HINTERNET hConnection, std::function<bool()> check);
    static plat::HINTERNET OpenRequest(plat::HINTERNET hConnection, const char* szObjectName,
                                       uint32_t dwFlags);
    static void AddHeader(plat::HINTERNET hRequest, const char* szName, const char* szValue);
    static void SendRequestEx(plat::HINTERNET hRequest, uint32_t dwTotal);
    static void InternetWriteFile(plat::HINTERNET hRequest, const uint8_t* pbyBuff,
                                  uint32_t cbyBuff);
    static void EndRequest(plat::HINTERNET hRequest);
    static uint32_t QueryStatusCode(plat::HINTERNET hRequest);
    static std::string GetStatusText(plat::HINTERNET hRequest);
    static uint32_t InternetReadFile(plat::HINTERNET hRequest, uint8_t* pbyBuff, uint32_t cbyBuff);

    // The invalid marker when the file cannot be opened (no exception).
    static plat::FileHandle OpenFile(const char* szFilePath);
    // A regular file opened for sending and locked shared (plat::TryLockFile); an
    // httpfileexceptionA (607, with the path and the system error; plat::kErrorFileLocked
    // while another program holds the file alone) when it cannot be.
    static plat::FileHandle OpenFileForSending(const char* szFilePath);
    // The size of the file; 605 (with the path) when it cannot be read, 112 from 4 GiB on.
    static uint32_t GetFileSize(plat::FileHandle hFile, const char* szFilePath);
    // Fills the buffer from the file as far as it goes; 602 on a read error.
    static uint32_t ReadFile(plat::FileHandle hFile, uint8_t* pbyBuff, uint32_t cbyBuff);
    // The content type of the file from its first 256 bytes, "application/octet-stream" for
    // the invalid marker or when the content tells nothing; the file is left at its start.
    static std::string GetMimeType(plat::FileHandle hFile, uint32_t codePage = 0);

    // "----PELIN-" + 32 lower-case hex digits of a new GUID + "-"; nullopt without a GUID.
    static std::optional<std::string> CreateUploadBoundary();
};

// Conversions between UTF-16 and a code page, raising wide exceptions.
class CHttpToolW {
public:
    // Null in, null out. 65001 and 65000 are refused; 0 is the system code page.
    static std::optional<std::string> Unicode2Ansi(const char16_t* szWide, uint32_t codePage);
    static std::optional<std::u16string> Ansi2Unicode(const char* szText);
    // MIME detection; raises wide exceptions.
    static std::string GetMimeType(plat::FileHandle hFile, uint32_t codePage);
};

}  // namespace Tavon
