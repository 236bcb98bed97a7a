#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http/client.h"
#include "http/session.h"
#include "service/ServiceClient.h"

// What the three service requests share: how their HTTP client is set up and how the answer
// body is read.
namespace service_request {

// Reload, no cache write, keep connection, resynchronise, hyperlink, no user interface,
// pragma no-cache (the layer adds the secure flag for HTTPS).
inline constexpr uint32_t kRequestFlags = 0x84400F00;

// Value bytes per step.
inline constexpr uint32_t kSmallSlice = 1024;    // authentication, upload log
inline constexpr uint32_t kUploadSlice = 10240;  // file upload

// Progress figures of a snapshot as a percentage; 0 when nothing is to be sent.
// Authentication: posted × 100 / total in unsigned 32-bit arithmetic, quotient truncated.
inline int32_t IntegerPercent(uint32_t posted, uint32_t total) {
    return total == 0 ? 0 : static_cast<int32_t>(posted * 100u / total);
}
// Upload: the quotient first, in double precision, then times 100, truncated toward zero, so 29
// of 100 bytes shows 28.
inline int32_t QuotientPercent(uint32_t posted, uint32_t total) {
    return total == 0 ? 0
                      : static_cast<int32_t>(static_cast<double>(posted) /
                                             static_cast<double>(total) * 100.0);
}

// A session with the service's user agent and the system's proxy setting.
std::shared_ptr<Tavon::CHttpSessionT> NewSession();

// A fresh client in `session` with the given text mode (UTF-8 or the texts' own bytes) and the
// given connect and receive time-outs.
std::unique_ptr<Tavon::CHttpClientT> NewHttpClient(bool useUtf8, std::chrono::milliseconds timeout,
                                                   std::shared_ptr<Tavon::CHttpSessionT> session);

// The whole answer body as text, untrimmed; nullopt when it is longer than the answer cap.
std::optional<std::string> ReadAnswerText(Tavon::CHttpResponseT& response);

// How a request steps its POST context. Either hook may be empty.
struct Stepping {
    uint32_t slice = kSmallSlice;  // value bytes per step
    // Asked before every step; true stops the request.
    std::function<bool()> stopBeforeStep;
    // Run after every step with the figures as they stood before it and whether the step
    // brought the response; false stops the request.
    std::function<bool(const Tavon::CHttpPostStatT& before, bool responded)> afterStep;
};

// Steps the context until the response arrives, and returns it; or, once a hook stopped the
// request, abandons the context (closing what it holds) and returns null.
std::unique_ptr<Tavon::CHttpResponseT> StepUntilResponse(Tavon::CHttpClientT& http,
                                                         const Stepping& stepping);

// The status of a request that failed with `e`: a wait ended by the client's abort check is
// CS_CANCELLED; a file that could not be sent is CS_FILE_ERROR, with the file added to
// `issues`; anything else CS_COMM_ERROR, with `reason` saying what the layer ran into.
int32_t StatusOfFailure(const std::exception& e, std::vector<CServiceClient::FileIssue>& issues,
                        CServiceClient::FailureReason& reason);

// Runs the steps of a request that can fail in the HTTP layer. Any exception (the layer's, or
// anything else it lets through: a worker thread must never end with one) releases the response,
// abandons the POST context, closing what it still holds, and gives StatusOfFailure.
template <typename Steps>
int32_t GuardRequest(std::unique_ptr<Tavon::CHttpClientT>& http,
                     std::unique_ptr<Tavon::CHttpResponseT>& response,
                     std::vector<CServiceClient::FileIssue>& issues,
                     CServiceClient::FailureReason& reason, Steps steps) {
    try {
        return steps();
    } catch (const std::exception& e) {
        response.reset();
        if (http) {
            http->CancelContext();
        }
        return StatusOfFailure(e, issues, reason);
    }
}

// The reason of an answer with HTTP status `status`; its status text when the response still
// gives it.
CServiceClient::FailureReason HttpStatusReason(Tavon::CHttpResponseT& response, uint32_t status);

// The end of every request once its response arrived: a status other than 200 is a server
// error and the body is not read; an answer past the cap is a communication error; otherwise
// `take` turns the answer text into the result (and takes its values). `reason` says why when
// the result is one of those errors or, from an answer without a known verdict (or one that
// `take` finds unusable: `serverError`), CS_NONE.
template <typename Take>
int32_t TakeAnswer(Tavon::CHttpResponseT& response, int32_t serverError, int32_t commError,
                   CServiceClient::FailureReason& reason, Take take) {
    if (const uint32_t status = response.GetStatus(); status != 200) {
        reason = HttpStatusReason(response, status);
        return serverError;
    }
    if (auto text = ReadAnswerText(response)) {
        const int32_t result = take(*text);
        if (result == CServiceClient::CS_NONE || result == serverError) {
            reason.kind = CServiceClient::FailureReason::Kind::AnswerUnknown;
        }
        return result;
    }
    reason.kind = CServiceClient::FailureReason::Kind::AnswerTooLarge;
    return commError;
}

}  // namespace service_request
