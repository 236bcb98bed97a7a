#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/internet.h"

namespace service_run {

// Why a file was not sent or not removed.
enum class FileProblem : int32_t {
    Unreadable,    // cannot be opened or read for sending, or no longer a regular file
    BeingRemoved,  // another process is removing it (holds it exclusively): not sent
    InUse,         // another program has it in use: not removed
    Changed,       // not the file that was sent (device, inode, size or time differ): kept
    NotPermitted,  // the folder does not allow deleting it, or the file overwriting: kept
    OtherLinks,    // it has further hard links: only this name was removed, content kept
    WipeFailed,    // an overwrite pass or the deletion failed
    Stopped,       // removal was stopped before this file (RequestStopRemoving): kept
};

struct FileIssue {
    std::string path;
    FileProblem problem;
};

// Why a request got no usable answer: the transport failed, the service answered with an HTTP
// error, its answer was too long or held no verdict, or it answered that it failed inside
// ("resp:internalerror").
struct FailureReason {
    enum class Kind { None, Transport, HttpStatus, AnswerTooLarge, AnswerUnknown, ServiceError };
    Kind kind = Kind::None;
    plat::InternetFailure transport = plat::InternetFailure::None;  // Kind::Transport
    uint32_t httpStatus = 0;                                        // Kind::HttpStatus
    // The status text, or the failure as the layer and the transport put it.
    std::string text;
    bool operator==(const FailureReason&) const = default;
};

// One run of a request, as its worker and the window or terminal that watches it share it: the
// status and progress the worker reports, the cancel and stop requests the watcher makes, and
// the results a final status stands for.
//
// The workflow owns a run and resets it (Reset) before each worker starts; the requests only
// move it forward, so a Cancel pressed at any moment of a run is kept and nothing an earlier
// run left can end or stop this one.
//
// Threads: the worker writes status, percent, posting and the byte counts, and the issues and
// the reason before it stores a final status (release); the watcher reads the results only
// after it has seen a final status (acquire).
class RunState {
public:
    RunState() = default;
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // Starts a new run: busy, nothing sent, no cancel or stop asked, nothing delivered, no
    // results. Call it before the worker starts, never while one runs.
    void Reset();

    // Asks the run to stop. Returns false, and changes nothing, once the upload can no longer be
    // taken back (Delivered). Safe from any thread.
    bool RequestCancel();
    bool CancelRequested() const { return m_cancel.load(); }

    // Marks the upload delivered unless a cancel came first; false then, and nothing changes.
    // From then on a cancel is refused and the answer decides.
    bool CommitDelivery();
    bool Delivered() const { return m_delivered.load(); }

    // Asks a removal in progress to finish the file in hand and keep the remaining ones.
    // Returns true when no file is in hand now, nor will be: the caller may then stop at once.
    // Both sides use sequentially consistent operations, so one of them always sees the other.
    bool RequestStopRemoving();
    // The removal takes the next file in hand; false (and none is in hand) when a stop was asked.
    bool TakeFileInHand();
    void ReleaseFileInHand() { m_removing.store(false); }

    // Progress, written by the worker.
    std::atomic<int32_t> status{0};
    std::atomic<int32_t> percent{0};
    std::atomic<bool> posting{false};
    // Value bytes of the running upload handed over so far and in all, for displays of its
    // speed; both 0 until its body starts.
    std::atomic<uint64_t> postedBytes{0};
    std::atomic<uint64_t> totalBytes{0};

    // The files behind a file error (exactly one) or a failed removal (one per file not removed,
    // or removed only by name).
    std::vector<FileIssue> fileIssues;
    // Why the run ended without a usable answer.
    FailureReason failureReason;

    // Stores the final status after the results (release).
    void Finish(int32_t result) { status.store(result, std::memory_order_release); }
    // The status, with the results it stands for visible once it is final (acquire).
    int32_t FinalStatus() const { return status.load(std::memory_order_acquire); }

private:
    // Makes "cancel unless delivered" and "deliver unless cancelled" one decision.
    std::mutex m_deliveryLock;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_delivered{false};
    std::atomic<bool> m_stopRemoving{false};
    std::atomic<bool> m_removing{false};
};

}  // namespace service_run
