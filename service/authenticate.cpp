#include <memory>

#include "http/client.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"
#include "service/request_frame.h"

int CServiceClient::Authenticate(RunState& run) {
    return RunAuthenticate(run, false);
}

int CServiceClient::RunAuthenticate(RunState& run, bool cancellable) {
    run.percent.store(0);
    run.status.store(CS_BUSY);

    std::unique_ptr<Tavon::CHttpClientT> http;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    const int32_t result = service_request::GuardRequest(
        http, response, run.fileIssues, run.failureReason, [&]() -> int32_t {
            http = service_request::NewHttpClient(true, m_timeout, AttemptSession());
            const auto cancelled = [&run] { return run.CancelRequested(); };
            if (cancellable) {
                // Also while the service keeps us waiting for its answer.
                http->SetAbortCheck(cancelled);
            }
            http->AddParam("ma", m_strMailAddr.c_str());
            if (!m_strPassword.empty()) {
                http->AddParam("pw", m_strPassword.c_str());
            } else {
                http->AddParam("axstoken", m_strAccessToken.c_str());
            }
            http->BeginUploadContext(plat::ServiceUrl("/api/userauth/").c_str(),
                                     service_request::kRequestFlags);

            service_request::Stepping stepping;
            stepping.slice = service_request::kSmallSlice;
            if (cancellable) {
                stepping.stopBeforeStep = cancelled;
            }
            stepping.afterStep = [&run](const Tavon::CHttpPostStatT& before, bool) {
                if (before.IsActive() && before.TotalByte() != 0) {
                    // The few bytes of this form cannot overflow the 32-bit product.
                    run.percent.store(
                        service_request::IntegerPercent(before.PostedByte(), before.TotalByte()));
                }
                return true;
            };
            response = service_request::StepUntilResponse(*http, stepping);
            if (!response) {
                return CS_CANCELLED;
            }

            return service_request::TakeAnswer(
                *response, CS_SERVER_ERROR, CS_COMM_ERROR, run.failureReason,
                [this](const std::string& text) {
                    const auto answer = service_answer::ParseAuthAnswer(text);
                    const bool usableToken = service_answer::IsUsableToken(answer.token);
                    if (usableToken) {
                        m_strAccessToken = *answer.token;
                    }
                    if (answer.myFolderFreeCapa) {
                        m_nMyFolderFreeCapa = *answer.myFolderFreeCapa;
                    }
                    if (answer.myFolderSize) {
                        m_nMyFolderSize = *answer.myFolderSize;
                    }
                    // A sign-in with a password is for storing the account: accepted without a
                    // token to store, it set nothing up. A check with the stored token needs
                    // no new one, but one it does give is what the upload will carry: an empty
                    // or garbled one must not be posted.
                    if (answer.result == CS_AUTH_OK && !usableToken &&
                        (!m_strPassword.empty() || answer.token)) {
                        return static_cast<int32_t>(CS_SERVER_ERROR);
                    }
                    return answer.result;
                });
        });
    response.reset();
    http.reset();
    return Finish(run, result);
}
