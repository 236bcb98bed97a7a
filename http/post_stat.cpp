/*
 * Reports progress of a POST context and guards its counters: every counter getter raises an error
 * when the context is inactive, except the name and file-path getters, which return null when no
 * value is set. The _Test methods only check; they change nothing and throw error 112 when a
 * counter would overflow, so the POST context runs them before writing and raises the counters
 * itself afterwards.
 */
#include "http/post_stat.h"

#include <limits>
#include <string>

#include "http/exceptions.h"

namespace Tavon {

namespace {

// Throws when value + n would pass UINT32_MAX; for example, 4294967290 plus 10 throws.
void CheckGrow(uint32_t value, uint32_t n) {
    if (value > std::numeric_limits<uint32_t>::max() - n) {
        ThrowHttpErrorByCode(HttpError::ArithmeticOverflow);
    }
}

}  // namespace

void CHttpPostStatT::_CheckActive(const char* szOperation) const {
    if (!m_bActive) {
        const std::string message =
            std::string("CHttpPostStatT::") + szOperation + ": The post context is not active.";
        ThrowHttpErrorByMessage(HttpError::NotSpecified, message.c_str());
    }
}

uint32_t CHttpPostStatT::ActualTotalByte() const {
    _CheckActive("ActualTotalByte");
    return m_dwActualTotalByte;
}

uint32_t CHttpPostStatT::TotalByte() const {
    _CheckActive("TotalByte");
    return m_dwTotalByte;
}

uint32_t CHttpPostStatT::PostedByte() const {
    _CheckActive("PostedByte");
    return m_dwPostedByte;
}

uint32_t CHttpPostStatT::TotalCount() const {
    _CheckActive("TotalCount");
    return m_dwTotalCount;
}

uint32_t CHttpPostStatT::PostedCount() const {
    _CheckActive("PostedCount");
    return m_dwPostedCount;
}

uint32_t CHttpPostStatT::FileCount() const {
    _CheckActive("FileCount");
    return m_dwFileCount;
}

uint32_t CHttpPostStatT::PostedFileCount() const {
    _CheckActive("PostedFileCount");
    return m_dwPostedFileCount;
}

const char* CHttpPostStatT::CurrParamName() const {
    return m_strCurrParamName ? m_strCurrParamName->c_str() : nullptr;
}

const char* CHttpPostStatT::CurrParamFilePath() const {
    return m_strCurrParamFilePath ? m_strCurrParamFilePath->c_str() : nullptr;
}

uint32_t CHttpPostStatT::CurrParamPostedByte() const {
    _CheckActive("CurrParamPostedByte");
    return m_dwCurrParamPostedByte;
}

uint32_t CHttpPostStatT::CurrParamRemainByte() const {
    _CheckActive("CurrParamRemainByte");
    return m_dwCurrParamTotalByte - m_dwCurrParamPostedByte;
}

bool CHttpPostStatT::CurrParamIsFile() const {
    _CheckActive("CurrParamIsFile");
    return m_strCurrParamFilePath.has_value();
}

bool CHttpPostStatT::CurrParamIsComplete() const {
    _CheckActive("CurrParamIsComplete");
    return m_dwCurrParamPostedByte == m_dwCurrParamTotalByte;
}

void CHttpPostStatT::_TestAddActualPostedBytes(uint32_t n) const {
    _CheckActive("_TestAddActualPostedBytes");
    CheckGrow(m_dwActualPostedByte, n);
}

// Value bytes also raise the actual byte count, so all three counters are checked.
void CHttpPostStatT::_TestAddPostedBytes(uint32_t n) const {
    _CheckActive("_TestAddPostedBytes");
    CheckGrow(m_dwActualPostedByte, n);
    CheckGrow(m_dwPostedByte, n);
    CheckGrow(m_dwCurrParamPostedByte, n);
}

// Starting an entry raises the parameter count, and for a file also the file count, by one.
void CHttpPostStatT::_TestStartNewEntry(bool bIsFile) const {
    _CheckActive("_TestStartNewEntry");
    CheckGrow(m_dwPostedCount, 1);
    if (bIsFile) {
        CheckGrow(m_dwPostedFileCount, 1);
    }
}

}  // namespace Tavon
