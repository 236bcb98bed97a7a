#pragma once

#include <cstdint>

namespace Tavon {

// Splits a URL into scheme, host, port, path, query and fragment: byte offsets and lengths
// within the text. Never fails on the URL's content; its users judge it.
class CHttpUrlAnalyzerT {
public:
    void Analyze(const char* szUrl, uint32_t codePage = 0);

    uint32_t m_dwSchemeOffset = 0;
    uint32_t m_dwSchemeLength = 0;
    uint32_t m_dwHostOffset = 0;
    uint32_t m_dwHostLength = 0;
    uint32_t m_dwPortOffset = 0;
    uint32_t m_dwPortLength = 0;
    uint32_t m_dwPathOffset = 0;
    uint32_t m_dwPathLength = 0;
    uint32_t m_dwQueryOffset = 0;
    uint32_t m_dwQueryLength = 0;
    uint32_t m_dwFragmentOffset = 0;
    uint32_t m_dwFragmentLength = 0;
};

}  // namespace Tavon
