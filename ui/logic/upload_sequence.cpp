/*
 * Runs the service requests of one upload in order on a single client, each through the caller's
 * runRequest. SendTransfer validates first, fills the client and runs the sequence. It then
 * prepares what the caller shows: the finish data after a complete run, or a partly-sent warning
 * when only the transfer went through.
 */
#include "ui/logic/upload_sequence.h"

#include "res/strings.h"
#include "service/ServiceClient.h"

namespace uilogic {

namespace {

bool Run(CServiceClient& client, int32_t kind, const RunRequestFn& runRequest) {
    // The kind is set before runRequest runs, because the runner takes the kind of request to run
    // from the client.
    client.m_nKind = kind;
    return runRequest() == RunResult::Accepted;
}

}  // namespace

SequenceOutcome RunUploadSequence(const TransferRequest& request, CServiceClient& client,
                                  const RunRequestFn& runRequest) {
    if (!IsMyFolderOnly(request)) {
        client.m_bDeleteAfterUpload = request.removeAfterUpload && !request.storeInMyFolder;
        if (!Run(client, CServiceClient::RK_TRANSFER, runRequest)) {
            return {false, CServiceClient::RK_TRANSFER};
        }
    }
    if (request.storeInMyFolder) {
        client.m_bDeleteAfterUpload = request.removeAfterUpload;
        if (!Run(client, CServiceClient::RK_MYFOLDER, runRequest)) {
            // A transfer ran before this point only when a recipient address was given, so
            // transferAccepted is true exactly then.
            return {false, CServiceClient::RK_MYFOLDER, false, !IsMyFolderOnly(request)};
        }
    }
    const bool historyFetched = Run(client, CServiceClient::RK_UPLOAD_LOG, runRequest);
    return {true, 0, historyFetched};
}

TransferOutcome SendTransfer(const TransferRequest& request, CServiceClient& client,
                             const RunRequestFn& runRequest) {
    TransferOutcome outcome;
    outcome.messageId = ValidateTransferRequest(request);
    if (outcome.messageId != 0) {
        return outcome;
    }
    outcome.finish = FillUploadClient(request, client);
    outcome.sequence = RunUploadSequence(request, client, runRequest);
    if (outcome.sequence.completed) {
        TakeUploadResults(client, outcome.finish);
        outcome.finish.historyFetched = outcome.sequence.historyFetched;
        if (!outcome.finish.historyFetched) {
            outcome.finish.historyText.clear();
        }
    } else if (outcome.sequence.transferAccepted) {
        TakeUploadResults(client, outcome.finish);
        // The date line as a line of the message: without its CR LF.
        std::string dates;
        // Drops every CR and then the trailing LFs, so a date text ending in CR LF is left as the
        // bare line.
        for (const char c : outcome.finish.datesText) {
            if (c != '\r') {
                dates += c;
            }
        }
        while (!dates.empty() && dates.back() == '\n') {
            dates.pop_back();
        }
        outcome.partlySentText = FormatAppString(IDS_WARN_PARTLY_SENT, dates);
    }
    return outcome;
}

}  // namespace uilogic
