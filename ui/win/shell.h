#pragma once

#include <functional>
#include <string>

// Web pages open in the system's browser (ShellExecuteW); tests record them instead.
namespace winui {

void OpenUrl(const std::string& url);

using OpenUrlHook = std::function<void(const std::string& url)>;
// Returns the hook it replaced.
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook);

}  // namespace winui
