#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// Where the Velkari service lives. The build names the host; VELKARI_SERVICE_URL
// ("https://host:port") overrides it for the API and every web page, and VELKARI_CA_FILE names a
// PEM bundle trusted instead of the system store. Read afresh at every call.
struct ServiceLocation {
    std::string baseUrl;                // scheme://host[:port], no trailing slash
    std::string domain;                 // the host in use (goes into the user agent)
    std::optional<std::string> caFile;  // trusted instead of the system store when set
};

ServiceLocation CurrentServiceLocation();

// What keeps an address from naming the service: only an origin, "https://host[:port]" with at
// most a trailing "/", does.
enum class ServiceUrlFault {
    NotHttps,  // another scheme, or none
    NoHost,    // nothing between "https://" and the port or path
    BadHost,   // a character no host name has
    UserInfo,  // a user name or password before "@"
    BadPort,   // not a number from 1 to 65535
    Path,      // anything after the host but a single "/"
    Query,     // "?..."
    Fragment,  // "#..."
};
std::optional<ServiceUrlFault> ServiceUrlFaultOf(std::string_view url);

// The VELKARI_SERVICE_URL override when it is set but names no service origin (see above), as it
// was given; nullopt when it is unset or usable. The programs refuse to start with such an
// override: the sign-in would carry the password elsewhere, or in clear text.
std::optional<std::string> RefusedServiceUrlOverride();

// Web pages the program opens in the browser.
inline constexpr std::string_view kTopPage = "/";
inline constexpr std::string_view kAccountOpeningPage = "/id/";
inline constexpr std::string_view kMyFolderPage = "/?action_login=true&go=4";

// baseUrl followed by `path` (which starts with "/").
std::string ServiceUrl(std::string_view path);

// The user agent of every service request: the domain followed by " uploader Core.1.02".
std::string ServiceUserAgent();

// The CA bundle to trust instead of the system store, if one is configured. The Windows internet
// layer does not use it: there the system's certificate store alone decides.
std::optional<std::string> ServiceCaFile();

// What the environment variables above do in this build, as lines for a program's --help,
// beginning with a heading.
std::string ServiceEnvironmentHelp();

}  // namespace plat
