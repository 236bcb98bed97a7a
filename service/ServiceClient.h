#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/internet.h"
#include "service/run_state.h"

namespace Tavon {
class CHttpSessionT;
}

// One request's data and results. The run a request belongs to (its status, progress, cancel
// and the files and failure it reports) is a service_run::RunState that the caller owns and
// passes in; the requests never reset it.
class CServiceClient {
public:
    // Request kinds (m_nKind).
    enum : int32_t { RK_MYFOLDER = 1, RK_TRANSFER = 2, RK_UPLOAD_LOG = 3 };

    // Status codes (RunState::status and the result of each request).
    enum : int32_t {
        CS_NONE = 0,
        CS_BUSY = 1,
        CS_AUTH_OK = 2,
        CS_UPLOAD_OK = 4,
        CS_LOG_OK = 5,
        CS_SERVER_ERROR = 6,
        CS_AUTH_ERROR = 8,
        CS_COMM_ERROR = 12,
        CS_DELETE_FAILED = 13,
        CS_STORE_FAILED = 14,
        CS_CANCELLED = 15,
        // A file could not be sent (RunState::fileIssues names it); nothing was stored or removed.
        CS_FILE_ERROR = 16,
    };

    using RunState = service_run::RunState;
    using FileProblem = service_run::FileProblem;
    using FileIssue = service_run::FileIssue;
    using FailureReason = service_run::FailureReason;

    // Called on the worker each time a step of an upload begins after every value byte is out:
    // as a rule twice, before the closing delimiter and before the end of the request. A window
    // uses it to show 100 for a moment; whatever it waits, the request waits.
    using ValuesOutHook = std::function<void()>;

    // The connect time-out and the receive time-out of every request (no progress for that long,
    // and no answer taking longer in all).
    static constexpr std::chrono::milliseconds kTimeout{120000};

    explicit CServiceClient(std::chrono::milliseconds timeout = kTimeout) : m_timeout(timeout) {}
    CServiceClient(const CServiceClient&) = delete;
    CServiceClient& operator=(const CServiceClient&) = delete;

    void AddReceiver(const std::string& name, const std::string& address);
    void AddFile(const std::string& path);

    // Blocking requests, run on a worker thread; each returns the final status, also left in
    // run.status. One at a time per object. They honour a cancel already asked in `run`.
    //
    // Authenticate() is not cancellable. Upload() can be cancelled until every value byte has
    // been handed over; from then on (run.Delivered()) a cancel is refused and the outcome,
    // removal included, comes from the answer.
    int Authenticate(RunState& run);
    int Upload(RunState& run, const ValuesOutHook& valuesOut = {});
    int PostUploadLog(RunState& run);

    // The upload worker's whole run: Authenticate(), and Upload() only when that gave CS_AUTH_OK
    // and no cancel was asked meanwhile (then CS_CANCELLED, and nothing is sent). Here the
    // authentication stops as soon as a cancel is asked, also while it waits for the service.
    int AuthenticateAndUpload(RunState& run, const ValuesOutHook& valuesOut = {});

    // What became of a file that removal was asked to take away.
    struct WipeResult {
        std::optional<FileProblem> problem;  // none: the file (or the link) is gone
        bool Removed() const { return !problem; }
    };

    // Overwrites a file ten times, flushing each pass to the device, then deletes it. Removes
    // nothing but `path`, and destroys only content that has no other name: a symbolic link is
    // removed and its target left alone; a file with further hard links loses only this name
    // (OtherLinks). Checks everything before the first pass and keeps the file intact when
    // another program holds it (InUse), the folder does not allow deleting it (NotPermitted),
    // or it is not a regular file (Changed); a failed pass or deletion is WipeFailed.
    static WipeResult WipeAndDeleteFile(const std::string& path);

    // The same, reporting each chunk written: observer(pass 0..9, bytes of the chunk).
    using WipeObserver = std::function<void(int pass, size_t chunkBytes)>;
    static WipeResult WipeAndDeleteFile(const std::string& path, const WipeObserver& observer);

    // Request data.
    std::string m_strMailAddr;
    std::string m_strPassword;
    std::vector<std::string> m_arrReceiverNames;
    std::vector<std::string> m_arrReceiverAddrs;
    std::string m_strSubject;
    std::string m_strMessage;
    std::vector<std::string> m_arrFiles;
    std::string m_strDownloadPw;
    bool m_bDeleteAfterUpload = false;
    int32_t m_nKind = RK_TRANSFER;

    // Results.
    std::string m_strAccessToken;  // also request data: sent as "axstoken"
    std::string m_strTransferDate;
    std::string m_strStoreDate;
    std::string m_strTransferGid;
    std::string m_strStoreGid;
    std::string m_strLogAnswer;
    int32_t m_nMyFolderFreeCapa = 0;
    int32_t m_nMyFolderSize = 0;

private:
    // Authenticate(); with `cancellable` it stops when a cancel is asked.
    int RunAuthenticate(RunState& run, bool cancellable);
    // Overwrites and deletes every file of an accepted upload that is still the one that was
    // sent (`sent`, index-aligned with m_arrFiles), recording each one kept in run.fileIssues;
    // CS_UPLOAD_OK when none was, CS_DELETE_FAILED otherwise.
    int32_t RemoveSentFiles(RunState& run,
                            const std::vector<std::optional<plat::FileIdentity>>& sent);
    // Stores the final status after the results (release) and returns it.
    int Finish(RunState& run, int32_t result);

    const std::chrono::milliseconds m_timeout;

    // The internet session this object's requests share, so that one attempt (authentication,
    // uploads, upload log) goes over one kept-alive connection: made by the first request, let
    // go after a request that did not succeed, so that the next one connects afresh.
    std::shared_ptr<Tavon::CHttpSessionT> AttemptSession();
    std::mutex m_sessionLock;
    std::shared_ptr<Tavon::CHttpSessionT> m_httpSession;
};
