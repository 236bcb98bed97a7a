#pragma once

#include <cstdint>
#include <functional>

#include "ui/logic/request_run.h"
#include "ui/logic/transfer_request.h"

class CServiceClient;

namespace uilogic {

// Runs one request of the kind set in the client's m_nKind to its end, telling the user of a
// failure. The transfer dialog runs its upload progress window modally; the command line runs the
// request in place.
using RunRequestFn = std::function<RunResult()>;

struct SequenceOutcome {
    // Every upload was accepted: the files reached the service and must never be sent again
    // for this attempt, whatever happens to the history request.
    bool completed = false;
    int32_t stoppedKind = 0;      // the upload kind that was not accepted; 0 when completed
    bool historyFetched = false;  // the upload log came back
    // The transfer was accepted although the attempt did not complete (the my-folder upload
    // failed or was cancelled): the files went to the recipients and must not be sent to them
    // again.
    bool transferAccepted = false;
};

// The requests of one upload on one filled client, in their order, stopping at the first upload
// that is not accepted:
//   1. the transfer (RK_TRANSFER), unless no recipient is given; when the files also go to the
//      my folder it runs without removal, since that upload still needs them;
//   2. the my-folder upload (RK_MYFOLDER) when asked, with removal when asked;
//   3. the upload log (RK_UPLOAD_LOG); when it fails the attempt is still complete, only
//      without its history.
SequenceOutcome RunUploadSequence(const TransferRequest& request, CServiceClient& client,
                                  const RunRequestFn& runRequest);

// One whole upload as the transfer dialog's Upload button and the command line do it.
struct TransferOutcome {
    unsigned messageId = 0;  // validation message to show (304, 312, 305); nothing was sent
    SequenceOutcome sequence;
    FinishData finish;  // complete (dates, and the history when fetched) when sequence.completed
    // When only the transfer was accepted: what to tell the user, the transfer's date line
    // included; empty otherwise.
    std::string partlySentText;
};

// Validates, fills `client` (fresh), runs the sequence and takes the results.
TransferOutcome SendTransfer(const TransferRequest& request, CServiceClient& client,
                             const RunRequestFn& runRequest);

}  // namespace uilogic
