#include "ui/logic/account_messages.h"

#include "res/strings.h"
#include "ui/logic/upload_files.h"

namespace uilogic {

// Paths and environment values may hold any bytes; the message stays valid UTF-8.
std::string AccountNotSavedText(const std::string& settingsFile) {
    return FormatAppString(IDS_ERR_ACCOUNT_NOT_SAVED, EscapeInvalidUtf8(settingsFile));
}

std::string AccountNotClearedText(const std::string& settingsFile) {
    return FormatAppString(IDS_ERR_ACCOUNT_NOT_CLEARED, EscapeInvalidUtf8(settingsFile));
}

std::string ServiceUrlRefusedText(const std::string& url) {
    return FormatAppString(IDS_ERR_SERVICE_URL_NOT_HTTPS, EscapeInvalidUtf8(url));
}

}  // namespace uilogic
