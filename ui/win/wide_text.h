#pragma once

#include <string>
#include <string_view>

// The workflow speaks UTF-8; the Win32 API takes UTF-16.
namespace winui {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace winui
