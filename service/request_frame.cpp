/*
 * Sets up and drives the HTTP client that each service request uses: a shared session, a client
 * configured on it, a loop that steps the POST context, a reader for the answer body, and a
 * mapping of exceptions to a client status and reason. A request builds its client with
 * NewHttpClient and begins its upload context. It then calls StepUntilResponse and reads the body
 * with ReadAnswerText, while StatusOfFailure classifies whatever the layer throws.
 */
#include "service/request_frame.h"

#include <array>

#include "platform/file.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"

namespace service_request {

std::shared_ptr<Tavon::CHttpSessionT> NewSession() {
    return std::make_shared<Tavon::CHttpSessionT>(plat::ServiceUserAgent().c_str());
}

std::unique_ptr<Tavon::CHttpClientT> NewHttpClient(bool useUtf8, std::chrono::milliseconds timeout,
                                                   std::shared_ptr<Tavon::CHttpSessionT> session) {
    auto http = std::make_unique<Tavon::CHttpClientT>();
    http->SetSessionParams(plat::ServiceUserAgent().c_str());
    http->SetSession(std::move(session));
    http->SetUseUtf8(useUtf8);
    // The same value serves as both time-outs, so 30 s gives 30000 for connect and 30000 for
    // receive.
    const auto ms = static_cast<uint32_t>(timeout.count());
    http->SetTimeouts(ms, ms);
    return http;
}

int32_t StatusOfFailure(const std::exception& e, std::vector<CServiceClient::FileIssue>& issues,
                        CServiceClient::FailureReason& reason) {
    // The file exception is tested first. A file the OS reports locked becomes BeingRemoved, any
    // other OS error Unreadable, and the reason stays untouched for a file error.
    if (const auto* file = dynamic_cast<const Tavon::httpfileexceptionA*>(&e)) {
        issues.push_back({file->FilePath(), file->OsError() == plat::kErrorFileLocked
                                                ? CServiceClient::FileProblem::BeingRemoved
                                                : CServiceClient::FileProblem::Unreadable});
        return CServiceClient::CS_FILE_ERROR;
    }
    const auto* layer = dynamic_cast<const Tavon::httpclientexceptionA*>(&e);
    // Only a layer exception that the client itself reports as aborted counts as a cancel, and the
    // reason is left as it was.
    if (layer && Tavon::CHttpClientT::WasAborted(*layer)) {
        return CServiceClient::CS_CANCELLED;
    }
    reason.kind = CServiceClient::FailureReason::Kind::Transport;
    if (layer) {
        reason.transport = layer->Failure();
        // The transport's own words say more than the layer's "::HttpEndRequest failed.".
        reason.text = layer->TransportText().empty() ? layer->errmsg() : layer->TransportText();
        // A nonzero OS error is appended to the text, so "timeout" with error 5 becomes "timeout
        // (5)".
        if (layer->OsError() != 0) {
            reason.text += " (" + std::to_string(layer->OsError()) + ")";
        }
    } else {
        // Any other exception keeps its what() text, with transport Other.
        reason.transport = plat::InternetFailure::Other;
        reason.text = e.what();
    }
    return CServiceClient::CS_COMM_ERROR;
}

CServiceClient::FailureReason HttpStatusReason(Tavon::CHttpResponseT& response, uint32_t status) {
    CServiceClient::FailureReason reason;
    reason.kind = CServiceClient::FailureReason::Kind::HttpStatus;
    reason.httpStatus = status;
    try {
        reason.text = response.GetStatusText();
    } catch (const Tavon::httpclientexceptionA&) {
        // The status alone says enough.
    }
    return reason;
}

std::unique_ptr<Tavon::CHttpResponseT> StepUntilResponse(Tavon::CHttpClientT& http,
                                                         const Stepping& stepping) {
    // `before` is refilled ahead of each step, so afterStep always sees the figures from just
    // before the step it follows.
    Tavon::CHttpPostStatT before;
    for (;;) {
        // stopBeforeStep is asked first in every round, so a stop is honoured before any further
        // bytes go out.
        if (stepping.stopBeforeStep && stepping.stopBeforeStep()) {
            http.CancelContext();
            return nullptr;
        }
        http.QueryPostStat(before);
        std::unique_ptr<Tavon::CHttpResponseT> response = http.ProceedContext(stepping.slice);
        // A false from afterStep drops even a response that has just arrived, then abandons the
        // context.
        if (stepping.afterStep && !stepping.afterStep(before, response != nullptr)) {
            response.reset();
            http.CancelContext();
            return nullptr;
        }
        if (response) {
            return response;
        }
    }
}

std::optional<std::string> ReadAnswerText(Tavon::CHttpResponseT& response) {
    // ReadContent hands out at most 10,239 bytes, leaving room for the terminating NUL.
    std::array<uint8_t, 10240> buffer{};
    service_answer::AnswerText text;
    for (;;) {
        // A zero count ends the body. Each chunk goes through AnswerText, and one refused Append
        // makes the whole answer nullopt.
        const uint32_t n = response.ReadContent(buffer.data());
        if (n == 0) {
            return text.Text();
        }
        if (!text.Append(buffer.data(), n)) {
            return std::nullopt;
        }
    }
}

}  // namespace service_request
