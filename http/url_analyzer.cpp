/*
 * Walks the URL once, left to right, recording each part's offset and length in the public fields,
 * with each stage resuming where the last one stopped. In code page 932 a lead byte and its trail
 * are stepped over together, so a trail byte equal to a delimiter is not taken as one. A URL
 * without "://" leaves the scheme fields at 0 and starts the host at byte 0.
 */
#include "http/url_analyzer.h"

#include <cstring>

#include "http/exceptions.h"
#include "platform/codepage.h"

namespace Tavon {

void CHttpUrlAnalyzerT::Analyze(const char* szUrl, uint32_t codePage) {
    if (codePage == plat::kCodePageUtf8 || codePage == plat::kCodePageUtf7) {
        ThrowHttpErrorByMessage(HttpError::NotSpecified,
                                "CHttpUrlAnalyzerT::Analyze: CP_UTF8 and CP_UTF7 can not be used "
                                "for the CodePage parameter.");
    }
    *this = CHttpUrlAnalyzerT();
    // After the reset, a null or empty URL leaves every field at 0.
    if (!szUrl || !*szUrl) {
        return;
    }
    const auto* u = reinterpret_cast<const unsigned char*>(szUrl);
    const uint32_t len = static_cast<uint32_t>(std::strlen(szUrl));
    const auto lead = [&](uint32_t p) { return plat::IsLeadByte(codePage, u[p]); };

    // Scheme: the first ":" followed by "//", stepping over double-byte characters whole.
    uint32_t p = 0;
    for (uint32_t k = 0; k < len;) {
        if (lead(k)) {
            // A lead byte in the last position counts alone, so the walk never passes len.
            k += (k + 1 < len) ? 2 : 1;
            continue;
        }
        if (u[k] == ':' && k + 2 < len && u[k + 1] == '/' && u[k + 2] == '/') {
            m_dwSchemeLength = k;
            m_dwHostOffset = k + 3;
            p = k + 3;
            break;
        }
        ++k;
    }

    // Host and port.
    bool colon = false;
    // A "/" straight after the scheme means an empty host; the port offset marks where it ends.
    if (p < len && u[p] == '/') {
        m_dwPortOffset = p;
    } else {
        while (p < len && u[p] != '/' && u[p] != '?' && u[p] != '#') {
            if (lead(p)) {
                const uint32_t n = (p + 1 < len) ? 2 : 1;
                (colon ? m_dwPortLength : m_dwHostLength) += n;
                p += n;
                continue;
            }
            // Once a colon has been seen, everything up to the delimiter counts as port, further
            // colons included.
            if (colon) {
                ++m_dwPortLength;
            } else if (u[p] == ':') {
                colon = true;
                // In the example, the colon at 8 gives port offset 9, and "80" gives port length
                // 2, stopping at the "/" at 11.
                m_dwPortOffset = p + 1;
            } else {
                ++m_dwHostLength;
            }
            ++p;
        }
        if (!colon) {
            // Without a colon the port is empty and is placed where the host ended.
            m_dwPortOffset = p;
        }
    }

    // Path and query.
    m_dwPathOffset = p;
    bool question = false;
    // A "#" here leaves the path and query empty, both at this offset.
    if (p < len && u[p] == '#') {
        m_dwQueryOffset = p;
    } else {
        while (p < len && u[p] != '#') {
            if (lead(p)) {
                const uint32_t n = (p + 1 < len) ? 2 : 1;
                (question ? m_dwQueryLength : m_dwPathLength) += n;
                p += n;
                continue;
            }
            if (question) {
                ++m_dwQueryLength;
            } else if (u[p] == '?') {
                question = true;
                // The query starts at the "?" itself and its length counts it: "?q" at 13 gives
                // offset 13 and length 2, after the path "/p" at 11.
                m_dwQueryOffset = p;
                ++m_dwQueryLength;
            } else {
                ++m_dwPathLength;
            }
            ++p;
        }
        if (!question) {
            m_dwQueryOffset = p;
        }
    }

    // The fragment keeps its "#": offset 15 and length 2 in the example. Without a "#", p equals
    // len and the length is 0.
    m_dwFragmentOffset = p;
    m_dwFragmentLength = len - p;
}

}  // namespace Tavon
