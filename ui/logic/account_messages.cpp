/*
 * Builds the user-facing texts about the stored account and the service address, filling app
 * strings with paths or addresses first escaped to valid UTF-8. ServiceUrlRefusedText adds a
 * second line naming the fault that plat::ServiceUrlFaultOf finds in the address.
 */
#include "ui/logic/account_messages.h"

#include "platform/service_location.h"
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
    using Fault = plat::ServiceUrlFault;
    std::string text = FormatAppString(IDS_ERR_SERVICE_URL_NOT_HTTPS, EscapeInvalidUtf8(url));
    const auto fault = plat::ServiceUrlFaultOf(url);
    // With no fault found, or only NotHttps, the first line alone is returned, since it is the
    // IDS_ERR_SERVICE_URL_NOT_HTTPS text.
    if (!fault || *fault == Fault::NotHttps) {
        return text;
    }
    // IDS_URL_PATH is the default, which Path keeps; NotHttps has already returned above.
    uint16_t why = IDS_URL_PATH;
    switch (*fault) {
        case Fault::NotHttps:
        case Fault::Path:
            break;
        case Fault::NoHost:
            why = IDS_URL_NO_HOST;
            break;
        case Fault::BadHost:
            why = IDS_URL_BAD_HOST;
            break;
        case Fault::UserInfo:
            why = IDS_URL_USERINFO;
            break;
        case Fault::BadPort:
            why = IDS_URL_BAD_PORT;
            break;
        case Fault::Query:
            why = IDS_URL_QUERY;
            break;
        case Fault::Fragment:
            why = IDS_URL_FRAGMENT;
            break;
    }
    // The reason goes on its own line under the address, e.g. an address with a query gives the
    // first text, a newline, then the IDS_URL_QUERY string.
    return text + "\n" + LoadAppString(why);
}

}  // namespace uilogic
