#include <memory>
#include <thread>
#include <vector>

#include "http/client.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"
#include "service/request_frame.h"

int CServiceClient::Upload() {
    m_bCancel.store(false);
    return RunUpload();
}

int CServiceClient::RunUpload() {
    StartRequest();
    m_bPosting.store(true);
    m_nStatus.store(CS_BUSY);

    std::unique_ptr<Tavon::CHttpClientT> http;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    int32_t result =
        service_request::GuardRequest(http, response, m_arrFileIssues, [&]() -> int32_t {
            http = service_request::NewHttpClient(true);
            m_nPercent.store(0);
            // A cancel stops the request, even mid-wait, only while it can still be taken back.
            const auto cancelled = [this] { return !m_bDelivered.load() && m_bCancel.load(); };
            http->SetAbortCheck(cancelled);

            http->AddParam("ma", m_strMailAddr.c_str());
            http->AddParam("axstoken", m_strAccessToken.c_str());
            http->AddParam("subject", m_strSubject.c_str());
            http->AddParam("message", m_strMessage.c_str());
            if (m_nKind == RK_TRANSFER) {
                for (size_t i = 0; i < m_arrReceiverAddrs.size(); ++i) {
                    // The lists are kept aligned by AddReceiver; a missing name goes out empty.
                    const std::string& name =
                        i < m_arrReceiverNames.size() ? m_arrReceiverNames[i] : std::string();
                    http->AddParam("receiver[]", name.c_str());
                    http->AddParam("address[]", m_arrReceiverAddrs[i].c_str());
                }
                if (!m_strDownloadPw.empty()) {
                    http->AddParam("downloadpw", m_strDownloadPw.c_str());
                }
            }
            for (const std::string& file : m_arrFiles) {
                http->AddParam("upfiles[]", file.c_str(), Tavon::ParamFile);
            }

            const char* path = m_nKind == RK_TRANSFER ? "/api/post/" : "/api/myfolder/post.php";
            http->BeginUploadContext(plat::ServiceUrl(path).c_str(),
                                     service_request::kRequestFlags);

            service_request::Stepping stepping;
            stepping.slice = service_request::kUploadSlice;
            stepping.stopBeforeStep = cancelled;
            stepping.afterStep = [&](const Tavon::CHttpPostStatT& before, bool responded) {
                if (!m_bDelivered.load()) {
                    // Once every value byte is handed over the service can store the upload: from
                    // here on the answer decides, unless a cancel came first (then the closing
                    // delimiter never goes out and nothing is stored).
                    Tavon::CHttpPostStatT now;
                    http->QueryPostStat(now);
                    if ((responded || (now.IsActive() && now.PostedByte() == now.TotalByte())) &&
                        !CommitDelivery()) {
                        return false;
                    }
                }
                if (!before.IsActive()) {
                    return true;
                }
                const uint32_t total = before.TotalByte();
                const uint32_t posted = before.PostedByte();
                m_nPercent.store(service_request::QuotientPercent(posted, total));
                if (total == posted) {
                    // Every value byte is out: the bar stands at 100 for a moment before the
                    // answer.
                    std::this_thread::sleep_for(m_pauseAfterValues);
                }
                return true;
            };
            response = service_request::StepUntilResponse(*http, stepping);
            if (!response) {
                return CS_CANCELLED;
            }
            return service_request::TakeAnswer(
                *response, CS_SERVER_ERROR, CS_COMM_ERROR, [this](const std::string& text) {
                    const auto answer = service_answer::ParseUploadAnswer(text);
                    if (answer.transferDate) {
                        m_strTransferDate = *answer.transferDate;
                    }
                    if (answer.transferGid) {
                        m_strTransferGid = *answer.transferGid;
                    }
                    if (answer.storeDate) {
                        m_strStoreDate = *answer.storeDate;
                    }
                    if (answer.storeGid) {
                        m_strStoreGid = *answer.storeGid;
                    }
                    return answer.result;
                });
        });

    // Only an accepted upload removes its sources; every file is tried even after a failure.
    if (m_bDeleteAfterUpload && result == CS_UPLOAD_OK) {
        for (const std::string& file : m_arrFiles) {
            if (!WipeAndDeleteFile(file)) {
                result = CS_DELETE_FAILED;
            }
        }
    }

    Finish(result);
    m_bPosting.store(false);
    response.reset();
    http.reset();
    return result;
}
