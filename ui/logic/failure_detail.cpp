/*
 * Turns a service client's failure reason into one line of user text, built from the program's
 * string resources. FailureDetailText dispatches on the reason's kind. Transport failures go
 * through TransportText, which picks a message for each internet failure and fills in the
 * configured service host, its host:port or the CA file as the case needs. Reasons it has no
 * plainer words for fall back to one generic string.
 */
#include "ui/logic/failure_detail.h"

#include "platform/service_location.h"
#include "res/strings.h"

namespace uilogic {

namespace {

// "host:port" of the service as configured.
std::string ServiceAddress() {
    const std::string base = plat::CurrentServiceLocation().baseUrl;
    const auto scheme = base.find("://");
    return scheme == std::string::npos ? base : base.substr(scheme + 3);
}

std::string ServiceHost() {
    return plat::CurrentServiceLocation().domain;
}

std::string CaFileText() {
    // A configured CA file is named in the message; without one, the system's certificate store is
    // the one reported unusable.
    if (const auto file = plat::ServiceCaFile()) {
        return FormatAppString(IDS_WHY_CA_FILE_UNUSABLE, *file);
    }
    return LoadAppString(IDS_WHY_SYSTEM_CA_UNUSABLE);
}

std::string TransportText(const CServiceClient::FailureReason& reason) {
    using F = plat::InternetFailure;
    switch (reason.transport) {
        case F::CertificateUntrusted:
            return LoadAppString(IDS_WHY_CERT_UNTRUSTED);
        case F::CertificateNameMismatch:
            return FormatAppString(IDS_WHY_CERT_NAME_MISMATCH, ServiceHost());
        case F::CertificateExpired:
            return LoadAppString(IDS_WHY_CERT_EXPIRED);
        case F::CertificateInvalid:
            return LoadAppString(IDS_WHY_CERT_INVALID);
        case F::CaFileUnusable:
            return CaFileText();
        case F::TlsFailed:
            return LoadAppString(IDS_WHY_TLS_FAILED);
        case F::HostNotFound:
            return FormatAppString(IDS_WHY_HOST_NOT_FOUND, ServiceHost());
        case F::ProxyNotFound:
            return LoadAppString(IDS_WHY_PROXY_NOT_FOUND);
        case F::ConnectionRefused:
            return FormatAppString(IDS_WHY_CONNECTION_REFUSED, ServiceAddress());
        case F::ProxyUnreachable:
            return LoadAppString(IDS_WHY_PROXY_UNREACHABLE);
        case F::ConnectFailed:
            return FormatAppString(IDS_WHY_CONNECT_FAILED, ServiceAddress());
        case F::ConnectTimedOut:
            return FormatAppString(IDS_WHY_CONNECT_TIMED_OUT, ServiceAddress());
        case F::ReceiveTimedOut:
            return LoadAppString(IDS_WHY_NO_ANSWER);
        case F::AnswerTimedOut:
            return LoadAppString(IDS_WHY_ANSWER_TOO_SLOW);
        case F::ConnectionCut:
            return LoadAppString(IDS_WHY_CONNECTION_CUT);
        // These three fall through to the generic text below.
        case F::None:
        case F::Other:
        case F::Cancelled:
            break;
    }
    // Nothing plainer to say. The layer's and the transport's own words are for developers, in
    // English: the user reads the program's own text.
    return LoadAppString(IDS_WHY_OTHER);
}

}  // namespace

std::string FailureDetailText(const CServiceClient::FailureReason& reason) {
    using K = CServiceClient::FailureReason::Kind;
    switch (reason.kind) {
        case K::None:
            return {};
        case K::Transport:
            return TransportText(reason);
        case K::HttpStatus: {
            // The status code, then the reason's text after a space when there is any: 503 with
            // "Service Unavailable" gives "503 Service Unavailable".
            std::string status = std::to_string(reason.httpStatus);
            if (!reason.text.empty()) {
                status += " " + reason.text;
            }
            return FormatAppString(IDS_WHY_HTTP_STATUS, status);
        }
        case K::AnswerTooLarge:
            return LoadAppString(IDS_WHY_ANSWER_TOO_LARGE);
        case K::AnswerUnknown:
            return LoadAppString(IDS_WHY_ANSWER_UNKNOWN);
        case K::ServiceError:
            return LoadAppString(IDS_WHY_SERVICE_ERROR);
    }
    // Reached only for a kind value outside the listed enumerators, which gets the same empty text
    // as None.
    return {};
}

}  // namespace uilogic
