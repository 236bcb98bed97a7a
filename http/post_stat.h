#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Tavon {

class CHttpClientT;

// Progress of one POST context. The checked accessors throw (code 0) while the context is not
// active; the client alone changes the figures.
class CHttpPostStatT {
public:
    CHttpPostStatT() = default;
    CHttpPostStatT(const CHttpPostStatT&) = default;
    CHttpPostStatT& operator=(const CHttpPostStatT&) = default;
    virtual ~CHttpPostStatT() = default;

    bool IsActive() const { return m_bActive; }
    uint32_t ActualTotalByte() const;
    uint32_t ActualPostedByte() const { return m_dwActualPostedByte; }
    uint32_t TotalByte() const;
    uint32_t PostedByte() const;
    uint32_t TotalCount() const;
    uint32_t PostedCount() const;
    uint32_t FileCount() const;
    uint32_t PostedFileCount() const;
    const char* CurrParamName() const;      // null when none
    const char* CurrParamFilePath() const;  // null for a text parameter
    uint32_t CurrParamTotalByte() const { return m_dwCurrParamTotalByte; }
    uint32_t CurrParamPostedByte() const;
    uint32_t CurrParamRemainByte() const;
    bool CurrParamIsFile() const;
    bool CurrParamIsComplete() const;

private:
    friend class CHttpClientT;

    void _CheckActive(const char* szOperation) const;
    // Verify that the named counters can grow by n without passing 2^32 - 1 (error 112).
    void _TestAddActualPostedBytes(uint32_t n) const;
    void _TestAddPostedBytes(uint32_t n) const;
    void _TestStartNewEntry(bool bIsFile) const;
    void _Clear() { *this = CHttpPostStatT(); }

    bool m_bActive = false;
    uint32_t m_dwActualTotalByte = 0;
    uint32_t m_dwActualPostedByte = 0;
    uint32_t m_dwTotalByte = 0;
    uint32_t m_dwPostedByte = 0;
    uint32_t m_dwTotalCount = 0;
    uint32_t m_dwPostedCount = 0;
    uint32_t m_dwFileCount = 0;
    uint32_t m_dwPostedFileCount = 0;
    std::optional<std::string> m_strCurrParamName;
    std::optional<std::string> m_strCurrParamFilePath;
    uint32_t m_dwCurrParamTotalByte = 0;
    uint32_t m_dwCurrParamPostedByte = 0;
};

}  // namespace Tavon
