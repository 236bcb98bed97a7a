// The multipart POST context of CHttpClientT: the body length worked out in advance, then one
// part head, one value slice or the closing delimiter per step.
#include <algorithm>
#include <cstring>
#include <new>

#include "http/client.h"
#include "http/encoder.h"
#include "http/tool.h"

namespace Tavon {

namespace {

constexpr const char* kCrlf = "\r\n";
constexpr uint32_t kTextPartFixed = 43;  // name line up to its opening quote, quote, CRLF CRLF
constexpr uint32_t kFilePartFixed = 72;  // the same with filename and Content-Type lines
constexpr uint32_t kDelimiterExtra = 4;  // "--" and CRLF around B
constexpr uint32_t kClosingExtra = 6;    // "--", B, "--", CRLF
constexpr uint32_t kEmptyBodyExtra = 8;  // CRLF, "--", B, "--", CRLF

// A quote, CR or LF in a name or file name would break the part's framing: they go out
// percent-encoded, as browsers send them.
std::string EscapeForHeader(std::string text) {
    // Text with none of the three characters comes back unchanged, without building a copy.
    if (text.find_first_of("\"\r\n") == std::string::npos) {
        return text;
    }
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Every length in the body is 32-bit, so a longer string raises error 112 instead of being cut.
uint32_t Length32(const std::string& s) {
    if (s.size() > UINT32_MAX) {
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
    return static_cast<uint32_t>(s.size());
}

// Callers reach this only when the sizes differ. A smaller file raises FileShortRead; a larger one
// raises Unexpected naming the path.
[[noreturn]] void ThrowSizeChanged(uint32_t announced, uint64_t now, const char* szPath) {
    if (now < announced) {
        ThrowHttpErrorByCode(HttpError::FileShortRead);
    }
    const std::string message =
        std::string(
            "CHttpClientT::_ProceedUploadContext: The file grew while it was being sent (") +
        (szPath ? szPath : "") + ").";
    ThrowHttpErrorByMessage(HttpError::Unexpected, message.c_str());
}

}  // namespace

// Missing and empty text both give "". Otherwise the text is converted to UTF-8 from m_dwCodePage
// when m_bUseUtf8 is set, then escaped. _WireLength and _StartNextParam both go through here, so
// the announced length and the written head agree.
std::string CHttpClientT::_WireText(const std::optional<std::string>& text) const {
    if (!text || text->empty()) {
        return std::string();
    }
    return EscapeForHeader(m_bUseUtf8 ? CHttpEncoderA::Utf8Copy(text->c_str(), m_dwCodePage)
                                      : *text);
}

// Builds the full wire text to measure it, so escapes and UTF-8 growth are counted.
uint32_t CHttpClientT::_WireLength(const std::optional<std::string>& text) const {
    return Length32(_WireText(text));
}

std::optional<std::string> CHttpClientT::_SentFileName(const std::optional<std::string>& path) {
    // The service is told the file's name, never where it lies on this computer.
    if (!path) {
        return std::nullopt;
    }
    return std::string(plat::FileBaseName(*path));
}

// The byte count of a text value as it will be sent: 0 for no value, the UTF-8 length when
// converting, otherwise the raw length.
uint32_t CHttpClientT::_ValueLength(const std::optional<std::string>& text) const {
    if (!text) {
        return 0;
    }
    return m_bUseUtf8 ? CHttpEncoderA::Utf8EncodeLen(text->c_str(), m_dwCodePage) : Length32(*text);
}

// Walks the map from its start, so index must be below the map's count and the cost grows with
// index.
CHttpClientMapT::const_iterator CHttpClientT::_ParamAt(uint32_t index) const {
    auto it = m_mapParams.begin();
    std::advance(it, index);
    return it;
}

// Cancels any running context first, works out the whole body length, then opens the connection
// and sends the request head with that length. Handles and open files live in locals until
// SendRequestEx has succeeded, so a throw on the way leaves the client with no active context and
// closes what was opened. Only std::bad_alloc is turned into error 102; other exceptions pass
// through unchanged.
void CHttpClientT::BeginUploadContext(const char* szUrl, uint32_t dwFlags) {
    CancelContext();
    try {
        const uint32_t lenB = Length32(_BoundaryText());

        // Work out the body and open the files; nothing is kept unless the request goes out.
        std::vector<std::unique_ptr<ContextFile>> files;
        uint32_t body = 0;
        uint32_t totalValues = 0;
        CHttpPostStatT first;
        bool isFirst = true;
        for (const auto& [name, entry] : m_mapParams) {
            uint32_t valueBytes = 0;
            // Counts the name once its UTF-8 conversion and escaping are applied.
            const uint32_t lenName = _WireLength(name);
            if (entry.IsFile()) {
                auto file = std::make_unique<ContextFile>();
                // A file entry with no path opens nothing; its part uses whatever a default
                // ContextFile holds.
                if (entry.value) {
                    // A file that cannot be read fails the request: an empty part must never
                    // stand in for it.
                    file->hFile = CHttpToolA::OpenFileForSending(entry.value->c_str());
                    file->dwSize = CHttpToolA::GetFileSize(file->hFile, entry.value->c_str());
                }
                file->strMime = CHttpToolA::GetMimeType(file->hFile, m_dwCodePage);
                valueBytes = file->dwSize;
                // The +2 is the CRLF that ends the value. Parts are summed with CheckedAdd so an
                // oversized body raises error 112.
                uint32_t part = CheckedAdd(lenB, kDelimiterExtra + kFilePartFixed + 2);
                part = CheckedAdd(part, lenName);
                part = CheckedAdd(part, _WireLength(_SentFileName(entry.value)));
                part = CheckedAdd(part, Length32(file->strMime));
                part = CheckedAdd(part, valueBytes);
                body = CheckedAdd(body, part);
                files.push_back(std::move(file));
            } else {
                valueBytes = _ValueLength(entry.value);
                // For example, with a 20-byte boundary, name "a" and value "xy": 20 + 4 + 43 + 2 +
                // 1 + 2 = 72 bytes. The closing delimiter then adds 20 + 6, giving a body of 98.
                uint32_t part = CheckedAdd(lenB, kDelimiterExtra + kTextPartFixed + 2);
                part = CheckedAdd(part, lenName);
                part = CheckedAdd(part, valueBytes);
                body = CheckedAdd(body, part);
            }
            // Counts value bytes only, reported as TotalByte; body also holds all framing.
            totalValues = CheckedAdd(totalValues, valueBytes);
            // Records what the stat will show once the first parameter has started, so
            // QueryPostStat can show it before any step runs.
            if (isFirst) {
                isFirst = false;
                first.m_dwPostedCount = 1;
                first.m_dwPostedFileCount = entry.IsFile() ? 1 : 0;
                first.m_strCurrParamName = name;
                if (entry.IsFile()) {
                    first.m_strCurrParamFilePath = entry.value;
                }
                first.m_dwCurrParamTotalByte = valueBytes;
            }
        }
        // An empty form gets the longer ending, which matches the text _ProceedUploadContext
        // writes for it.
        body = CheckedAdd(
            body, CheckedAdd(lenB, m_mapParams.Count() > 0 ? kClosingExtra : kEmptyBodyExtra));

        // A shared session is reused; otherwise a session of this client's own is made from its
        // user agent, access type and proxy settings.
        std::shared_ptr<CHttpSessionT> session = m_sharedSession;
        if (!session) {
            session = std::make_shared<CHttpSessionT>(
                m_strUserAgent ? m_strUserAgent->c_str() : kDefaultUserAgent, m_dwAccessType,
                m_strProxy ? m_strProxy->c_str() : nullptr,
                m_strProxyBypass ? m_strProxyBypass->c_str() : nullptr, m_dwOpenFlags);
        }
        plat::UniqueInternetHandle connection(OpenConnection(session->Handle(), szUrl));
        plat::UniqueInternetHandle request(OpenRequest(szUrl, connection.get(), dwFlags));
        CHttpToolA::AddHeader(request.get(), "Content-Type", ContentType());
        CHttpToolA::SendRequestEx(request.get(), body);

        CHttpPostStatT live;
        live.m_bActive = true;
        live.m_dwActualTotalByte = body;
        live.m_dwTotalByte = totalValues;
        live.m_dwTotalCount = m_mapParams.Count();
        live.m_dwFileCount = static_cast<uint32_t>(files.size());
        if (m_mapParams.Count() > 0) {
            // What the context will show once its first parameter has started.
            CHttpPostStatT shown = live;
            shown.m_dwPostedCount = first.m_dwPostedCount;
            shown.m_dwPostedFileCount = first.m_dwPostedFileCount;
            shown.m_strCurrParamName = std::move(first.m_strCurrParamName);
            shown.m_strCurrParamFilePath = std::move(first.m_strCurrParamFilePath);
            shown.m_dwCurrParamTotalByte = first.m_dwCurrParamTotalByte;
            m_statFirstEntry = std::move(shown);
        }
        m_statLive = std::move(live);
        m_arrFiles = std::move(files);
        m_session = std::move(session);
        m_hConnection = std::move(connection);
        m_hRequest = std::move(request);
    } catch (const std::bad_alloc&) {
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    }
}

// Any failure of a step cancels the context, so a half-sent request never stays active; the caller
// must begin a new context.
std::unique_ptr<CHttpResponseT> CHttpClientT::ProceedContext(uint32_t nDesired) {
    try {
        return _ProceedUploadContext(nDesired);
    } catch (const std::bad_alloc&) {
        CancelContext();
        ThrowHttpErrorByCode(HttpError::OutOfMemory);
    } catch (...) {
        CancelContext();
        throw;
    }
}

// Each call does one step and returns a response only on the last one, so callers loop until it is
// non-null. The order is: end the request once every announced byte is written; for an empty form,
// write its whole ending; when the current parameter is finished, write the closing delimiter or
// start the next parameter; otherwise send part of the current value.
std::unique_ptr<CHttpResponseT> CHttpClientT::_ProceedUploadContext(uint32_t nDesired) {
    if (!m_statLive.IsActive()) {
        ThrowHttpErrorByCode(HttpError::PostContextNotStarted);
    }
    const auto require = [](bool ok, const char* szMessage) {
        if (!ok) {
            ThrowHttpErrorByMessage(HttpError::NotSpecified, szMessage);
        }
    };
    require(m_session != nullptr,
            "CHttpClientT::_ProceedUploadContext: m_hInternet can not be NULL.");
    require(m_hConnection != nullptr,
            "CHttpClientT::_ProceedUploadContext: m_hConnection can not be NULL.");
    require(m_hRequest != nullptr,
            "CHttpClientT::_ProceedUploadContext: m_hRequest can not be NULL.");
    require(nDesired != 0, "CHttpClientT::_ProceedUploadContext: nDesired can not be zero.");

    CHttpPostStatT& s = m_statLive;
    const std::string& b = _BoundaryText();
    // Every byte announced in SendRequestEx has gone out, so the request can be ended and its
    // response handed over.
    if (s.m_dwActualPostedByte == s.m_dwActualTotalByte) {
        CHttpToolA::EndRequest(m_hRequest.get());
        return _ReleasePostResponse();
    }
    if (s.m_dwTotalCount == 0) {
        _WritePostText(std::string(kCrlf) + "--" + b + "--" + kCrlf);
        return nullptr;
    }
    // A parameter whose posted bytes equal its total is finished, including one with no value at
    // all.
    if (s.m_dwCurrParamPostedByte == s.m_dwCurrParamTotalByte) {
        if (s.m_dwPostedCount == s.m_dwTotalCount) {
            _WritePostText("--" + b + "--" + kCrlf);
        } else {
            _StartNextParam();
        }
        return nullptr;
    }
    _SendValueSlice(nDesired);
    return nullptr;
}

// m_dwPostedCount picks the next parameter in map order. m_dwPostedFileCount picks its file from
// m_arrFiles, which BeginUploadContext filled in the same order, so the map must not change while
// a context runs.
void CHttpClientT::_StartNextParam() {
    CHttpPostStatT& s = m_statLive;
    const auto it = _ParamAt(s.m_dwPostedCount);
    const std::string& name = it->first;
    const CHttpClientMapT::Entry& entry = it->second;
    const std::string head = "--" + _BoundaryText() + kCrlf +
                             "Content-Disposition: form-data; name=\"" + _WireText(name) + "\"";
    uint32_t total = 0;
    if (entry.IsFile()) {
        const ContextFile& file = *m_arrFiles.at(s.m_dwPostedFileCount);
        // The length announced to the server holds the size the file had when the context
        // began; any other size now would break the body.
        if (file.hFile != plat::kInvalidFile) {
            total = CHttpToolA::GetFileSize(file.hFile, entry.value->c_str());
            if (total != file.dwSize) {
                ThrowSizeChanged(file.dwSize, total, entry.value->c_str());
            }
        }
        _WritePostText(head + "; filename=\"" + _WireText(_SentFileName(entry.value)) + "\"" +
                       kCrlf + "Content-Type: " + file.strMime + kCrlf + kCrlf);
        // Drops any bytes left in the read buffer by the previous file.
        m_dwReadBuffPos = m_dwReadBuffFill = 0;
        // The check runs before the counters grow, so an overflow throws while the state is still
        // consistent.
        s._TestStartNewEntry(true);
        ++s.m_dwPostedFileCount;
        s.m_strCurrParamFilePath = entry.value;
    } else {
        // An empty text value keeps no copy and has a total of 0.
        if (entry.value && !entry.value->empty()) {
            m_strCurrValue = m_bUseUtf8
                                 ? CHttpEncoderA::Utf8Copy(entry.value->c_str(), m_dwCodePage)
                                 : *entry.value;
            total = Length32(*m_strCurrValue);
        } else {
            m_strCurrValue.reset();
        }
        _WritePostText(head + kCrlf + kCrlf);
        s._TestStartNewEntry(false);
        s.m_strCurrParamFilePath.reset();
    }
    ++s.m_dwPostedCount;
    s.m_strCurrParamName = name;
    s.m_dwCurrParamTotalByte = total;
    s.m_dwCurrParamPostedByte = 0;
    // A value of zero bytes is closed at once with its CRLF, so the next step sees the parameter
    // as finished.
    if (total == 0) {
        _WritePostText(kCrlf);
    }
}

// n is capped at the current parameter's remaining bytes. File data passes through a read buffer
// of kReadBufferSize bytes that is allocated on first use; text data is sliced from m_strCurrValue
// at the posted offset.
void CHttpClientT::_SendValueSlice(uint32_t nDesired) {
    CHttpPostStatT& s = m_statLive;
    const uint32_t n = std::min(nDesired, s.CurrParamRemainByte());
    if (s.m_strCurrParamFilePath) {
        if (!m_pbyReadBuff) {
            m_pbyReadBuff = std::make_unique<uint8_t[]>(kReadBufferSize);
        }
        // The file counter was already raised when this part started, hence the -1.
        const ContextFile& file = *m_arrFiles.at(s.m_dwPostedFileCount - 1);
        for (uint32_t left = n; left > 0;) {
            const uint32_t buffered = m_dwReadBuffFill - m_dwReadBuffPos;
            // For example, with 10 bytes buffered and 100 left, 10 is below min(100,
            // kReadBufferSize), so the buffer is refilled.
            if (buffered < std::min(left, kReadBufferSize)) {
                // The slice must go out in one write: the unsent bytes move to the front and
                // the part's next unread bytes follow them.
                std::memmove(m_pbyReadBuff.get(), m_pbyReadBuff.get() + m_dwReadBuffPos, buffered);
                // Reads never go past the size announced for this part, so growth shows only in
                // the size check at the end.
                const uint32_t unread = s.CurrParamRemainByte() - buffered;
                const uint32_t want = std::min(kReadBufferSize - buffered, unread);
                if (CHttpToolA::ReadFile(file.hFile, m_pbyReadBuff.get() + buffered, want) !=
                    want) {
                    ThrowHttpErrorByCode(HttpError::FileShortRead);
                }
                m_dwReadBuffPos = 0;
                m_dwReadBuffFill = buffered + want;
            }
            const uint32_t piece = std::min(left, m_dwReadBuffFill - m_dwReadBuffPos);
            _WritePost(m_pbyReadBuff.get() + m_dwReadBuffPos, piece, true);
            m_dwReadBuffPos += piece;
            left -= piece;
        }
        if (s.CurrParamRemainByte() == 0) {
            // Bytes added behind the announced end would be lost without a word.
            const uint32_t now =
                CHttpToolA::GetFileSize(file.hFile, s.m_strCurrParamFilePath->c_str());
            if (now != file.dwSize) {
                ThrowSizeChanged(file.dwSize, now, s.m_strCurrParamFilePath->c_str());
            }
        }
    } else {
        _WritePost(m_strCurrValue->data() + s.m_dwCurrParamPostedByte, n, true);
    }
    // Once the value is complete, the CRLF that ends its part follows.
    if (s.CurrParamRemainByte() == 0) {
        _WritePostText(kCrlf);
    }
}

void CHttpClientT::_WritePostText(const char* szText) {
    _WritePost(szText, static_cast<uint32_t>(std::char_traits<char>::length(szText)), false);
}

void CHttpClientT::_WritePostText(const std::string& strText) {
    _WritePost(strText.data(), Length32(strText), false);
}

// Null or empty input does nothing. Value bytes count toward PostedByte, CurrParamPostedByte and
// ActualPostedByte; framing text counts only toward ActualPostedByte. All checks run before the
// write, and the counters grow only after it succeeds.
void CHttpClientT::_WritePost(const void* pBuff, uint32_t cbyBuff, bool bValue) {
    if (!pBuff || cbyBuff == 0) {
        return;
    }
    if (!m_hRequest) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpClientT::_WritePost: m_hRequest can not be NULL.");
    }
    CHttpPostStatT& s = m_statLive;
    if (bValue) {
        s._TestAddPostedBytes(cbyBuff);
    } else {
        s._TestAddActualPostedBytes(cbyBuff);
    }
    // Never past the length the server was told.
    if (cbyBuff > s.m_dwActualTotalByte - s.m_dwActualPostedByte) {
        ThrowHttpErrorByMessage(
            HttpError::Unexpected,
            "CHttpClientT::_WritePost: The body would exceed the length announced to the server.");
    }
    CHttpToolA::InternetWriteFile(m_hRequest.get(), static_cast<const uint8_t*>(pBuff), cbyBuff);
    if (bValue) {
        s.m_dwPostedByte += cbyBuff;
        s.m_dwCurrParamPostedByte += cbyBuff;
    }
    s.m_dwActualPostedByte += cbyBuff;
}

// The handles are moved out before the context is cleared and handed to the response, which from
// then on owns them; the client is left with no active context.
std::unique_ptr<CHttpResponseT> CHttpClientT::_ReleasePostResponse() {
    if (!m_statLive.IsActive()) {
        ThrowHttpErrorByMessage(
            HttpError::NotSpecified,
            "CHttpClientT::_ReleasePostResponse: The post context is not active.");
    }
    std::shared_ptr<CHttpSessionT> session = std::move(m_session);
    plat::UniqueInternetHandle connection = std::move(m_hConnection);
    plat::UniqueInternetHandle request = std::move(m_hRequest);
    _ReleasePostContext();
    return std::make_unique<CHttpResponseT>(std::move(session), std::move(connection),
                                            std::move(request));
}

// m_statFirstEntry is not cleared; QueryPostStat reads it only while a context is active and
// nothing has been posted.
void CHttpClientT::_ReleasePostContext() {
    m_arrFiles.clear();
    m_strCurrValue.reset();
    m_pbyReadBuff.reset();
    m_dwReadBuffPos = m_dwReadBuffFill = 0;
    m_statLive._Clear();
}

// Between BeginUploadContext and the first step, the live stat has posted nothing, so the snapshot
// of the first parameter is returned instead.
void CHttpClientT::QueryPostStat(CHttpPostStatT& stat) const {
    if (m_statLive.m_bActive && m_statLive.m_dwTotalCount != 0 && m_statLive.m_dwPostedCount == 0) {
        stat = m_statFirstEntry;
    } else {
        stat = m_statLive;
    }
}

// Returns false when no context is active. Releases the request, then the connection, then the
// session, each after the handle that was opened from it.
bool CHttpClientT::CancelContext() {
    if (!m_statLive.IsActive()) {
        return false;
    }
    std::shared_ptr<CHttpSessionT> session = std::move(m_session);
    plat::UniqueInternetHandle connection = std::move(m_hConnection);
    plat::UniqueInternetHandle request = std::move(m_hRequest);
    _ReleasePostContext();
    request.reset();
    connection.reset();
    session.reset();
    return true;
}

}  // namespace Tavon
