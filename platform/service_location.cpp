#include "platform/service_location.h"

#include <strings.h>

#include <cstdlib>

namespace plat {

namespace {

std::string HostOf(const std::string& url) {
    auto start = url.find("://");
    start = (start == std::string::npos) ? 0 : start + 3;
    auto end = url.find_first_of(":/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<std::string> RefusedServiceUrlOverride() {
    const char* url = std::getenv("VELKARI_SERVICE_URL");
    if (!url || !*url) {
        return std::nullopt;
    }
    const std::string text = url;
    constexpr std::string_view kScheme = "https://";
    const bool https = text.size() > kScheme.size() &&
                       ::strncasecmp(text.c_str(), kScheme.data(), kScheme.size()) == 0;
    if (https && !HostOf(text).empty()) {
        return std::nullopt;
    }
    return text;
}

ServiceLocation CurrentServiceLocation() {
    ServiceLocation loc;
    const char* url = std::getenv("VELKARI_SERVICE_URL");
    if (url && *url) {
        loc.baseUrl = url;
        while (!loc.baseUrl.empty() && loc.baseUrl.back() == '/') {
            loc.baseUrl.pop_back();
        }
    } else {
        loc.baseUrl = std::string("https://") + VELKARI_SERVICE_HOST_DEFAULT;
    }
    loc.domain = HostOf(loc.baseUrl);
    const char* ca = std::getenv("VELKARI_CA_FILE");
    if (ca && *ca) {
        loc.caFile = ca;
    }
    return loc;
}

std::string ServiceUrl(std::string_view path) {
    return CurrentServiceLocation().baseUrl + std::string(path);
}

std::string ServiceUserAgent() {
    return CurrentServiceLocation().domain + " uploader Core.1.02";
}

std::optional<std::string> ServiceCaFile() {
    return CurrentServiceLocation().caFile;
}

std::string ServiceEnvironmentHelp() {
    return "Environment:\n"
           "  VELKARI_SERVICE_URL  https://host[:port] of the service to use instead of\n"
           "                       the built-in host\n"
#ifdef _WIN32
           "  VELKARI_CA_FILE      has no meaning on Windows: the system's certificate store\n"
           "                       decides which servers are trusted\n";
#else
           "  VELKARI_CA_FILE      a PEM bundle trusted instead of the system's certificates\n";
#endif
}

}  // namespace plat
