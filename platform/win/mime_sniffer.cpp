#include <windows.h>

#include <urlmon.h>

#include <memory>

#include "platform/mime_sniffer.h"

namespace plat {

namespace {

struct TaskMemFree {
    void operator()(wchar_t* p) const { ::CoTaskMemFree(p); }
};

}  // namespace

// The system's sniffer names some types its own way ("image/x-png", "image/pjpeg"); they go on
// the wire as it names them.
std::optional<std::u16string> SniffMimeType(const uint8_t* pData, size_t nLength) {
    if (!pData || nLength == 0) {
        return std::nullopt;
    }
    LPWSTR found = nullptr;
    const HRESULT hr = ::FindMimeFromData(nullptr, nullptr, const_cast<uint8_t*>(pData),
                                          static_cast<DWORD>(nLength), nullptr, 0, &found, 0);
    const std::unique_ptr<wchar_t, TaskMemFree> owned(found);
    if (FAILED(hr) || !found || !*found) {
        return std::nullopt;
    }
    std::u16string type;
    for (const wchar_t* p = found; *p; ++p) {
        type.push_back(static_cast<char16_t>(*p));
    }
    return type;
}

}  // namespace plat
