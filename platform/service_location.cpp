/*
 * Decides which service the program talks to, from the environment at each call, and checks an
 * override address before it is used. ServiceUrlFaultOf accepts only an https origin.
 * RefusedServiceUrlOverride uses it to pick out an unusable VELKARI_SERVICE_URL.
 * CurrentServiceLocation builds the base URL, host and CA bundle, and ServiceUrl, ServiceUserAgent
 * and ServiceCaFile are derived from it.
 */
#include "platform/service_location.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace plat {

namespace {

std::string HostOf(const std::string& url) {
    auto start = url.find("://");
    start = (start == std::string::npos) ? 0 : start + 3;
    // An IPv6 literal keeps its brackets and the colons between them.
    const size_t from = url.compare(start, 1, "[") == 0 ? url.find(']', start) : start;
    // With no closing bracket, the search falls back to the host's start.
    auto end = url.find_first_of(":/?#", from == std::string::npos ? start : from);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<ServiceUrlFault> ServiceUrlFaultOf(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    if (url.size() < kScheme.size() ||
        ::strncasecmp(url.data(), kScheme.data(), kScheme.size()) != 0) {
        return ServiceUrlFault::NotHttps;
    }
    url.remove_prefix(kScheme.size());
    // The authority runs to the first "/", "?" or "#", or to the end of the text.
    const size_t authorityEnd = std::min(url.find_first_of("/?#"), url.size());
    std::string_view authority = url.substr(0, authorityEnd);
    std::string_view rest = url.substr(authorityEnd);
    if (authority.find('@') != std::string_view::npos) {
        return ServiceUrlFault::UserInfo;
    }
    std::string_view host = authority;
    std::string_view port;
    bool hasPort = false;
    if (!authority.empty() && authority.front() == '[') {
        // An IPv6 literal: hex digits, ":" and "." between brackets.
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return ServiceUrlFault::BadHost;
        }
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        // After the closing bracket, only a ":port" may follow.
        if (!after.empty() && after.front() != ':') {
            return ServiceUrlFault::BadHost;
        }
        hasPort = !after.empty();
        port = hasPort ? after.substr(1) : after;
        if (host.empty()) {
            return ServiceUrlFault::NoHost;
        }
        for (const char c : host) {
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') {
                return ServiceUrlFault::BadHost;
            }
        }
    } else {
        // The first colon splits host from port. In "h:1:2" the port is "1:2", which fails as
        // BadPort.
        const size_t colon = authority.find(':');
        hasPort = colon != std::string_view::npos;
        host = authority.substr(0, colon);
        port = hasPort ? authority.substr(colon + 1) : std::string_view();
        if (host.empty()) {
            return ServiceUrlFault::NoHost;
        }
        for (const char c : host) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_') {
                return ServiceUrlFault::BadHost;
            }
        }
    }
    if (hasPort) {
        uint32_t value = 0;
        // Allowing at most five digits keeps the value below 100000, so the uint32_t cannot
        // overflow. "65536" and "0" are still refused below.
        if (port.empty() || port.size() > 5) {
            return ServiceUrlFault::BadPort;
        }
        for (const char c : port) {
            if (c < '0' || c > '9') {
                return ServiceUrlFault::BadPort;
            }
            value = value * 10 + static_cast<uint32_t>(c - '0');
        }
        if (value == 0 || value > 65535) {
            return ServiceUrlFault::BadPort;
        }
    }
    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1);
    }
    if (rest.empty()) {
        return std::nullopt;
    }
    if (rest.front() == '?') {
        return ServiceUrlFault::Query;
    }
    if (rest.front() == '#') {
        return ServiceUrlFault::Fragment;
    }
    return ServiceUrlFault::Path;
}

std::optional<std::string> RefusedServiceUrlOverride() {
    const char* url = std::getenv("VELKARI_SERVICE_URL");
    // The value is returned only when the check finds a fault.
    if (!url || !*url || !ServiceUrlFaultOf(url)) {
        return std::nullopt;
    }
    return std::string(url);
}

ServiceLocation CurrentServiceLocation() {
    ServiceLocation loc;
    const char* url = std::getenv("VELKARI_SERVICE_URL");
    // The override is used here without ServiceUrlFaultOf.
    if (url && *url) {
        loc.baseUrl = url;
        // Trailing slashes are stripped so that ServiceUrl, whose paths begin with "/", never
        // joins two slashes.
        while (!loc.baseUrl.empty() && loc.baseUrl.back() == '/') {
            loc.baseUrl.pop_back();
        }
    } else {
        loc.baseUrl = std::string("https://") + VELKARI_SERVICE_HOST_DEFAULT;
    }
    // The domain is parsed from the final base URL, whether it came from the override or the
    // built-in host.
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

// For an IPv6 override, the brackets stay in the domain and so appear in the user agent.
std::string ServiceUserAgent() {
    return CurrentServiceLocation().domain + " uploader Core.1.02";
}

std::optional<std::string> ServiceCaFile() {
    return CurrentServiceLocation().caFile;
}

std::string ServiceEnvironmentHelp() {
    return "Environment:\n"
           "  VELKARI_SERVICE_URL  https://host[:port] of the service to use instead of\n"
           "                       the built-in host (at most a trailing \"/\": no path,\n"
           "                       query, fragment or user name)\n"
#ifdef _WIN32
           "  VELKARI_CA_FILE      has no meaning on Windows: the system's certificate store\n"
           "                       decides which servers are trusted\n";
#else
           "  VELKARI_CA_FILE      a PEM bundle trusted instead of the system's certificates\n";
#endif
}

}  // namespace plat
