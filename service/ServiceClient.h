#pragma once

#include <atomic>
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

namespace Tavon {
class CHttpSessionT;
}

// One request's data, results and the progress state shared with the window that polls it.
//
// Threads: one worker runs Authenticate(), Upload() or PostUploadLog(); the user-interface thread
// reads m_nStatus, m_nPercent and m_bPosting and writes m_bCancel. Results are written before the
// final status is stored (release) and read only after a final status was seen (acquire).
class CServiceClient {
public:
    // Request kinds (m_nKind).
    enum : int32_t { RK_MYFOLDER = 1, RK_TRANSFER = 2, RK_UPLOAD_LOG = 3 };

    // Status codes (m_nStatus and the result of each request).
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
        // A file could not be sent (m_arrFileIssues names it); nothing was stored or removed.
        CS_FILE_ERROR = 16,
    };

    // Why a file was not sent or not removed.
    enum class FileProblem : int32_t {
        Unreadable,    // cannot be opened or read for sending, or no longer a regular file
        BeingRemoved,  // another process is removing it (holds it exclusively): not sent
        InUse,         // another program is sending or running it: not removed
        Changed,       // not the file that was sent (device, inode, size or time differ): kept
        NotPermitted,  // the folder does not allow deleting it, or the file overwriting: kept
        OtherLinks,    // it has further hard links: only this name was removed, content kept
        WipeFailed,    // an overwrite pass or the deletion failed
        Stopped,       // removal was stopped before this file (m_bStopRemoving): kept
    };
    struct FileIssue {
        std::string path;
        FileProblem problem;
    };

    // Why a request got no usable answer: the transport failed, the service answered with an
    // HTTP error, or its answer was too long or held no verdict.
    struct FailureReason {
        enum class Kind { None, Transport, HttpStatus, AnswerTooLarge, AnswerUnknown };
        Kind kind = Kind::None;
        plat::InternetFailure transport = plat::InternetFailure::None;  // Kind::Transport
        uint32_t httpStatus = 0;                                        // Kind::HttpStatus
        // The status text, or the failure as the layer and the transport put it.
        std::string text;
        bool operator==(const FailureReason&) const = default;
    };

    CServiceClient() = default;
    CServiceClient(const CServiceClient&) = delete;
    CServiceClient& operator=(const CServiceClient&) = delete;

    void AddReceiver(const std::string& name, const std::string& address);
    void AddFile(const std::string& path);

    // Blocking requests, run on a worker thread; each returns the final status, also left in
    // m_nStatus. One at a time per object.
    //
    // Authenticate() never looks at or clears m_bCancel; Upload() and PostUploadLog() clear it as
    // their first step. So a worker that runs Authenticate() then Upload() must itself check
    // m_bCancel between the two and stop when it is set: otherwise a Cancel pressed during the
    // authentication would be forgotten and the files sent anyway.
    //
    // Upload() can be cancelled until every value byte has been handed over; from then on
    // (m_bDelivered) it ignores m_bCancel and its outcome, removal included, comes from the
    // answer.
    int Authenticate();
    int Upload();
    int PostUploadLog();

    // The upload worker's whole run: Authenticate(), and Upload() only when that gave CS_AUTH_OK
    // and no cancel was requested meanwhile (then CS_CANCELLED, and nothing is sent). Here the
    // authentication stops as soon as m_bCancel is set, also while it waits for the service. It
    // does not clear m_bCancel: the window clears it (ResetCancel) before it starts the worker,
    // so a Cancel pressed at any moment of the run is kept.
    int AuthenticateAndUpload();

    // Asks the running request to stop. Returns false, and changes nothing, once the request can
    // no longer be taken back (m_bDelivered). Safe from any thread.
    bool RequestCancel();
    // Clears m_bCancel, m_bDelivered and m_bStopRemoving before a worker starts, so that a Cancel
    // pressed before the worker's first request is not refused on account of the previous run.
    void ResetCancel();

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

    // Shared progress state.
    std::atomic<int32_t> m_nStatus{CS_NONE};

    // Results.
    std::string m_strAccessToken;  // also request data: sent as "axstoken"
    std::atomic<bool> m_bPosting{false};
    std::string m_strTransferDate;
    std::string m_strStoreDate;
    std::string m_strTransferGid;
    std::string m_strStoreGid;
    std::string m_strLogAnswer;
    int32_t m_nMyFolderFreeCapa = 0;
    int32_t m_nMyFolderSize = 0;

    std::atomic<bool> m_bCancel{false};
    std::atomic<int32_t> m_nPercent{0};
    // Value bytes of the running upload handed over so far and in all, for displays of its
    // speed; both 0 until its body starts. Written by the upload alone.
    std::atomic<uint64_t> m_nPostedBytes{0};
    std::atomic<uint64_t> m_nTotalBytes{0};
    // Set by the upload from the moment it can no longer be taken back; cleared when a request
    // starts.
    std::atomic<bool> m_bDelivered{false};

    // When set during removal, the file in hand is finished and the remaining ones are kept
    // (reported as not removed). Used by the command line's second Ctrl-C. Cleared when a
    // request starts.
    std::atomic<bool> m_bStopRemoving{false};
    // True while removal has a file in hand: set before it looks at m_bStopRemoving for a file
    // and cleared once that file is finished. A thread that sets m_bStopRemoving and then reads
    // false here knows that no file is being overwritten and none will be (both sequentially
    // consistent, so one side always sees the other).
    std::atomic<bool> m_bRemoving{false};

    // The files behind a CS_FILE_ERROR (exactly one) or a CS_DELETE_FAILED (one per file not
    // removed, or removed only by name). Written before the final status; cleared when a
    // request starts.
    std::vector<FileIssue> m_arrFileIssues;

    // Why the last request ended in CS_COMM_ERROR, CS_SERVER_ERROR or, from an answer without a
    // known verdict, CS_NONE. Written before the final status; cleared when a request starts.
    FailureReason m_failureReason;

    // The pause after every value byte of an upload is out (twice: before the closing
    // delimiter and before the answer), so that a window polling the percentage shows 100 for
    // a moment. The default is the progress window's; a caller with no such window (the
    // command line) sets kNoPause, and tests shorten it.
    static constexpr std::chrono::milliseconds kWindowPause{1500};
    static constexpr std::chrono::milliseconds kNoPause{0};
    std::chrono::milliseconds m_pauseAfterValues = kWindowPause;
    // The connect time-out and the receive time-out of every request (no progress for that
    // long, and no answer taking longer in all). Tests shorten them; the program never changes
    // them.
    std::chrono::milliseconds m_timeout{120000};

private:
    // Authenticate(); with `cancellable` it stops when m_bCancel is set.
    int RunAuthenticate(bool cancellable);
    // Upload() without clearing m_bCancel.
    int RunUpload();
    // Clears what belongs to one request (m_bDelivered, m_bStopRemoving, m_arrFileIssues).
    void StartRequest();
    // Overwrites and deletes every file of an accepted upload that is still the one that was
    // sent (`sent`, index-aligned with m_arrFiles), recording each one kept in m_arrFileIssues;
    // CS_UPLOAD_OK when none was, CS_DELETE_FAILED otherwise.
    int32_t RemoveSentFiles(const std::vector<std::optional<plat::FileIdentity>>& sent);
    // Marks the upload delivered unless a cancel came first; false then, and nothing changes.
    bool CommitDelivery();
    // Stores the final status after the results (release) and returns it.
    int Finish(int32_t result);

    // Makes "cancel unless delivered" and "deliver unless cancelled" one decision.
    std::mutex m_deliveryLock;

    // The internet session this object's requests share, so that one attempt (authentication,
    // uploads, upload log) goes over one kept-alive connection: made by the first request, let
    // go after a request that did not succeed, so that the next one connects afresh.
    std::shared_ptr<Tavon::CHttpSessionT> AttemptSession();
    std::mutex m_sessionLock;
    std::shared_ptr<Tavon::CHttpSessionT> m_httpSession;
};
