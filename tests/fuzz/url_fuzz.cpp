// URL analysis: every part found lies inside the URL, in order, and together they cover it. The
// service-address check accepts nothing but an https:// origin.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <strings.h>

#include "http/url_analyzer.h"
#include "platform/codepage.h"
#include "platform/service_location.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void Check(const std::string& url, uint32_t codePage) {
    Tavon::CHttpUrlAnalyzerT a;
    a.Analyze(url.c_str(), codePage);
    const auto len = static_cast<uint32_t>(std::strlen(url.c_str()));
    if (len == 0) {
        return;
    }
    Require(a.m_dwSchemeOffset == 0);
    Require(a.m_dwSchemeLength == 0 || a.m_dwHostOffset == a.m_dwSchemeLength + 3);
    Require(a.m_dwHostOffset + a.m_dwHostLength <= len);
    // Host, then ":" and the port when one is given, then the path and query, then the fragment.
    const uint32_t hostEnd = a.m_dwHostOffset + a.m_dwHostLength;
    Require(a.m_dwPathOffset ==
            (a.m_dwPortOffset == hostEnd + 1 ? a.m_dwPortOffset + a.m_dwPortLength : hostEnd));
    Require(a.m_dwPathOffset + a.m_dwPathLength + a.m_dwQueryLength == a.m_dwFragmentOffset);
    Require(a.m_dwQueryLength == 0 || url[a.m_dwQueryOffset] == '?');
    Require(a.m_dwFragmentOffset + a.m_dwFragmentLength == len);
    Require(a.m_dwFragmentLength == 0 || url[a.m_dwFragmentOffset] == '#');
}

// An accepted service address is "https://", a host, perhaps ":port", perhaps one "/": no user,
// path, query, fragment, blank or control character.
void CheckServiceAddress(const std::string& url) {
    if (plat::ServiceUrlFaultOf(url)) {
        return;
    }
    Require(url.size() > 8 && strncasecmp(url.c_str(), "https://", 8) == 0);
    const std::string rest = url.substr(8);
    Require(rest.find_first_of("@?#") == std::string::npos);
    const size_t slash = rest.find('/');
    Require(slash == std::string::npos || slash == rest.size() - 1);
    Require(slash != 0);
    for (const char c : rest) {
        Require(static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The analyzer takes a terminated text: the input up to its first NUL.
    const std::string url(reinterpret_cast<const char*>(data), size);
    Check(url, plat::kCodePageSystem);
    Check(url, plat::kCodePage932);
    CheckServiceAddress(url);
    return 0;
}
