#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "http/client.h"
#include "platform/file.h"
#include "platform/service_location.h"
#include "service/ServiceClient.h"
#include "service/answer.h"
#include "service/request_frame.h"
#include "service/wipe.h"

int CServiceClient::Upload(RunState& run, const ValuesOutHook& valuesOut) {
    run.posting.store(true);
    run.status.store(CS_BUSY);

    // What each file was when the request began: removal takes away only the file that was
    // sent.
    std::vector<std::optional<plat::FileIdentity>> sent;
    if (m_bDeleteAfterUpload) {
        for (const std::string& file : m_arrFiles) {
            const auto facts = plat::FactsOfPath(file.c_str(), true);
            sent.push_back(facts && facts->regular ? std::optional(facts->identity) : std::nullopt);
        }
    }

    std::unique_ptr<Tavon::CHttpClientT> http;
    std::unique_ptr<Tavon::CHttpResponseT> response;
    int32_t result = service_request::GuardRequest(
        http, response, run.fileIssues, run.failureReason, [&]() -> int32_t {
            http = service_request::NewHttpClient(true, m_timeout, AttemptSession());
            run.percent.store(0);
            run.postedBytes.store(0);
            run.totalBytes.store(0);
            // A cancel stops the request, even mid-wait, only while it can still be taken back.
            const auto cancelled = [&run] { return !run.Delivered() && run.CancelRequested(); };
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
                if (!run.Delivered()) {
                    // Once every value byte is handed over the service can store the upload: from
                    // here on the answer decides, unless a cancel came first (then the closing
                    // delimiter never goes out and nothing is stored).
                    Tavon::CHttpPostStatT now;
                    http->QueryPostStat(now);
                    if ((responded || (now.IsActive() && now.PostedByte() == now.TotalByte())) &&
                        !run.CommitDelivery()) {
                        return false;
                    }
                }
                if (!before.IsActive()) {
                    return true;
                }
                const uint32_t total = before.TotalByte();
                const uint32_t posted = before.PostedByte();
                run.percent.store(service_request::QuotientPercent(posted, total));
                run.postedBytes.store(posted);
                run.totalBytes.store(total);
                if (total == posted && valuesOut) {
                    valuesOut();
                }
                return true;
            };
            response = service_request::StepUntilResponse(*http, stepping);
            if (!response) {
                return CS_CANCELLED;
            }
            const auto take = [this](const std::string& text) {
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
            };
            const int32_t answered = service_request::TakeAnswer(
                *response, CS_SERVER_ERROR, CS_COMM_ERROR, run.failureReason, take);
            if (answered == CS_SERVER_ERROR &&
                run.failureReason.kind == FailureReason::Kind::AnswerUnknown) {
                // A 200 answer gives this status only for "resp:internalerror": the service
                // said it failed, which is not an answer it could not be read.
                run.failureReason.kind = FailureReason::Kind::ServiceError;
            }
            return answered;
        });

    // Only an accepted upload removes its sources; every file is tried even after a failure.
    if (m_bDeleteAfterUpload && result == CS_UPLOAD_OK) {
        result = RemoveSentFiles(run, sent);
    }

    Finish(run, result);
    run.posting.store(false);
    response.reset();
    http.reset();
    return result;
}

int32_t CServiceClient::RemoveSentFiles(
    RunState& run, const std::vector<std::optional<plat::FileIdentity>>& sent) {
    // Removal works on files, not names: "f" and "./f", or two hard links, name one file. The
    // names of a file are taken in turn, its content overwritten only with its last name.
    using FileKey = std::pair<uint64_t, uint64_t>;  // device, inode
    const auto keyOf = [&sent](size_t i) { return FileKey{sent[i]->device, sent[i]->inode}; };
    std::map<FileKey, size_t> lastName;
    for (size_t i = 0; i < m_arrFiles.size(); ++i) {
        if (sent[i]) {
            lastName[keyOf(i)] = i;
        }
    }
    std::map<FileKey, plat::FileIdentity> expected;        // what each file is to be now
    std::map<FileKey, std::vector<FileIssue>> linksTaken;  // names taken before a later one
    std::set<FileKey> handled;
    for (size_t i = 0; i < m_arrFiles.size(); ++i) {
        const std::string& file = m_arrFiles[i];
        if (sent[i] && handled.count(keyOf(i)) != 0 && !plat::FactsOfPath(file.c_str(), false)) {
            continue;  // the same name spelled again: it went with the file
        }
        if (!run.TakeFileInHand()) {
            run.fileIssues.push_back({file, FileProblem::Stopped});
            continue;
        }
        if (!sent[i]) {
            // A file that was no regular file when sent cannot be the one that was sent.
            run.ReleaseFileInHand();
            run.fileIssues.push_back({file, FileProblem::Changed});
            continue;
        }
        const FileKey key = keyOf(i);
        handled.insert(key);
        const plat::FileIdentity want = expected.count(key) != 0 ? expected[key] : *sent[i];
        const auto problem = service_wipe::RemoveFile(file, want, WipeObserver{});
        run.ReleaseFileInHand();
        if (problem == FileProblem::OtherLinks && lastName[key] != i) {
            // A later name of this file decides what becomes of its content. Taking this name
            // changed the file's change time, and only that.
            linksTaken[key].push_back({file, *problem});
            const auto later = plat::FactsOfPath(m_arrFiles[lastName[key]].c_str(), false);
            if (later) {
                plat::FileIdentity now = want;
                now.changedNs = later->identity.changedNs;
                expected[key] = now;
            }
            continue;
        }
        if (!problem) {
            linksTaken.erase(key);  // every name gone, and the content overwritten
            continue;
        }
        for (const auto& taken : linksTaken[key]) {
            run.fileIssues.push_back(taken);
        }
        linksTaken.erase(key);
        run.fileIssues.push_back({file, *problem});
    }
    return run.fileIssues.empty() ? CS_UPLOAD_OK : CS_DELETE_FAILED;
}
