#include <memory>
#include <string_view>

#include "http/client.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"
#include "service/request_frame.h"

int CServiceClient::PostUploadLog(RunState& run) {
    run.posting.store(true);
    run.status.store(CS_BUSY);

    std::unique_ptr<Tavon::CHttpClientT> http;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    const int32_t result = service_request::GuardRequest(
        http, response, run.fileIssues, run.failureReason, [&]() -> int32_t {
            // The identifiers and the account go out as their own bytes, not converted to UTF-8.
            http = service_request::NewHttpClient(false, m_timeout, AttemptSession());
            run.percent.store(0);
            // A cancel also ends the wait for the answer: the history is all it costs.
            http->SetAbortCheck([&run] { return run.CancelRequested(); });
            http->AddParam("ma", m_strMailAddr.c_str());
            http->AddParam("axstoken", m_strAccessToken.c_str());
            if (!m_strTransferGid.empty()) {
                http->AddParam("gid[]", m_strTransferGid.c_str());
            }
            if (!m_strStoreGid.empty()) {
                http->AddParam("gid[]", m_strStoreGid.c_str());
            }
            http->BeginUploadContext(plat::ServiceUrl("/api/log/uploader.php").c_str(),
                                     service_request::kRequestFlags);

            service_request::Stepping stepping;
            stepping.slice = service_request::kSmallSlice;
            stepping.stopBeforeStep = [&run] { return run.CancelRequested(); };
            response = service_request::StepUntilResponse(*http, stepping);

            if (run.CancelRequested()) {
                return CS_CANCELLED;
            }
            const auto take = [this](const std::string& text) {
                const std::string_view history = service_answer::Trim(text);
                // The service's error answers ("resp:autherror" and the like) are no history:
                // saving one as the history would hide that the request failed. "resp:ok" is
                // no error, and stays what it always was.
                const auto items = service_answer::SplitItems(history);
                if (history.starts_with("resp:") && !items.empty() && items.front() != "resp:ok") {
                    return static_cast<int32_t>(CS_SERVER_ERROR);
                }
                // The history is kept as a whole; only its surrounding blank lines go.
                m_strLogAnswer = std::string(history);
                return static_cast<int32_t>(CS_LOG_OK);
            };
            return service_request::TakeAnswer(*response, CS_SERVER_ERROR, CS_COMM_ERROR,
                                               run.failureReason, take);
        });

    Finish(run, result);
    run.posting.store(false);
    response.reset();
    http.reset();
    return result;
}
