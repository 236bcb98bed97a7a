#include <exception>
#include <memory>

#include "http/client.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"
#include "service/request_frame.h"

int CServiceClient::Authenticate() {
    m_nPercent.store(0);
    m_nStatus.store(CS_BUSY);
    int32_t result = CS_NONE;

    std::unique_ptr<Tavon::CHttpClientT> http;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    try {
        http = service_request::NewHttpClient(true);
        http->AddParam("ma", m_strMailAddr.c_str());
        if (!m_strPassword.empty()) {
            http->AddParam("pw", m_strPassword.c_str());
        } else {
            http->AddParam("axstoken", m_strAccessToken.c_str());
        }
        http->BeginUploadContext(plat::ServiceUrl("/api/userauth/").c_str(),
                                 service_request::kRequestFlags);

        Tavon::CHttpPostStatT stat;
        while (!response) {
            http->QueryPostStat(stat);
            response = http->ProceedContext(service_request::kSmallSlice);
            if (stat.IsActive() && stat.TotalByte() != 0) {
                // The few bytes of this form cannot overflow the 32-bit product.
                m_nPercent.store(
                    service_request::IntegerPercent(stat.PostedByte(), stat.TotalByte()));
            }
        }

        if (response->GetStatus() != 200) {
            result = CS_SERVER_ERROR;
        } else if (auto text = service_request::ReadAnswerText(*response)) {
            const auto answer = service_answer::ParseAuthAnswer(*text);
            result = answer.result;
            if (answer.token) {
                m_strAccessToken = *answer.token;
            }
            if (answer.myFolderFreeCapa) {
                m_nMyFolderFreeCapa = *answer.myFolderFreeCapa;
            }
            if (answer.myFolderSize) {
                m_nMyFolderSize = *answer.myFolderSize;
            }
        } else {
            result = CS_COMM_ERROR;  // answer past the cap
        }
    } catch (const std::exception&) {
        // The HTTP layer's exceptions, and anything else it lets through: a worker thread must
        // never end with an exception.
        response.reset();
        if (http) {
            http->CancelContext();
        }
        result = CS_COMM_ERROR;
    }
    response.reset();
    http.reset();
    return Finish(result);
}
