#pragma once

// Inside the Windows platform layer: the program's UTF-8 texts as the system's UTF-16 and back.
#include <optional>
#include <string>
#include <string_view>

namespace plat::win {

// Invalid UTF-8 gives nullopt (a file name that is not valid UTF-8 names no file here).
std::optional<std::wstring> Widen(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string Narrow(std::wstring_view wide);

// errno for a system error code, so that callers compare one set of values on every system.
int ErrnoOf(unsigned long systemError);
// Sets errno from GetLastError().
void SetErrnoFromLastError();

}  // namespace plat::win
