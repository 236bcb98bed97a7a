#pragma once

#include <string>

// Messages about the stored account and the service address that name what they are about,
// shared by the windows and the command line.
namespace uilogic {

// The account could not be written to (or cleared in) `settingsFile`.
std::string AccountNotSavedText(const std::string& settingsFile);
std::string AccountNotClearedText(const std::string& settingsFile);

// VELKARI_SERVICE_URL holds `url`, which names no service origin: the address and what is wrong
// with it.
std::string ServiceUrlRefusedText(const std::string& url);

}  // namespace uilogic
