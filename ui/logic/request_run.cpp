/*
 * Turns the final status of a service request into what the user is shown and the command line's
 * exit code. InterpretRun first maps the status by request kind through InterpretStatus. It then
 * turns a communication failure after a fully delivered upload into "answer lost", and adds a
 * detail line to communication, answer-lost and no-history outcomes. Sign-in and account storing
 * have their own interpreters. The helpers Accepted, Cancelled and Stopped start from RunVerdict's
 * defaults: stopped, no message, exit code 0.
 */
#include "ui/logic/request_run.h"

#include "res/message_types.h"
#include "res/strings.h"
#include "service/ServiceClient.h"
#include "ui/logic/account_messages.h"
#include "ui/logic/failure_detail.h"

namespace uilogic {

void PrepareRun(service_run::RunState& run) {
    run.Reset();
}

namespace {

// No message and exit code kExitOk, so nothing is shown and the sequence goes on.
RunVerdict Accepted() {
    RunVerdict v;
    v.result = RunResult::Accepted;
    return v;
}

// The result stays Stopped and there is no message: the user asked for the cancel, so only the
// exit code reports it.
RunVerdict Cancelled() {
    RunVerdict v;
    v.exitCode = kExitCancelled;
    return v;
}

RunVerdict Stopped(int boxType, unsigned messageId, int exitCode) {
    RunVerdict v;
    v.boxType = boxType;
    v.message = LoadAppString(static_cast<uint16_t>(messageId));
    v.exitCode = exitCode;
    return v;
}

// WipeFailed and any value outside the enumerators both give the wipe-failed text.
unsigned FileIssueMessage(CServiceClient::FileProblem problem) {
    using P = CServiceClient::FileProblem;
    switch (problem) {
        case P::Unreadable:
            return IDS_ERR_FILE_UNREADABLE;
        case P::BeingRemoved:
            return IDS_ERR_FILE_BEING_REMOVED;
        case P::InUse:
            return IDS_KEPT_IN_USE;
        case P::Changed:
            return IDS_KEPT_CHANGED;
        case P::NotPermitted:
            return IDS_KEPT_NOT_PERMITTED;
        case P::OtherLinks:
            return IDS_KEPT_OTHER_LINKS;
        case P::Stopped:
            return IDS_KEPT_STOPPED;
        case P::WipeFailed:
            break;
    }
    return IDS_KEPT_WIPE_FAILED;
}

// The issues one per line; without any, the fallback text.
std::string IssueLines(const std::vector<CServiceClient::FileIssue>& issues, unsigned fallback) {
    if (issues.empty()) {
        return LoadAppString(static_cast<uint16_t>(fallback));
    }
    std::string text;
    for (const auto& issue : issues) {
        if (!text.empty()) {
            text += "\n";
        }
        text += FileIssueText(issue);
    }
    return text;
}

// Declared here so that InterpretRun can call it; it is defined after InterpretRun in a second
// anonymous namespace.
RunVerdict InterpretStatus(int32_t kind, int32_t status,
                           const std::vector<CServiceClient::FileIssue>& issues);

}  // namespace

std::string FileIssueText(const CServiceClient::FileIssue& issue) {
    return FormatAppString(static_cast<uint16_t>(FileIssueMessage(issue.problem)), issue.path);
}

RunVerdict InterpretRun(int32_t kind, const service_run::RunState& run) {
    const int32_t status = run.FinalStatus();
    return InterpretRun(kind, status, run.fileIssues, run.failureReason, run.Delivered());
}

RunVerdict InterpretSignIn(int32_t status, const CServiceClient::FailureReason& reason) {
    switch (status) {
        case CServiceClient::CS_AUTH_OK:
            return Accepted();
        case CServiceClient::CS_AUTH_ERROR:
            return Stopped(MB_ICONEXCLAMATION, IDS_ERR_ACCOUNT_REJECTED, kExitAccount);
        default: {
            // Any status other than these two, cancellation included, counts as the service not
            // reached and carries the failure detail.
            RunVerdict v = Stopped(MB_ICONEXCLAMATION, IDS_ERR_CANNOT_CONNECT, kExitCommunication);
            v.detail = FailureDetailText(reason);
            return v;
        }
    }
}

RunVerdict InterpretAccountStored(bool stored, const std::string& settingsFile) {
    if (!stored) {
        // Built by hand because the message is formatted with the settings file's path rather than
        // loaded by id.
        RunVerdict v;
        v.boxType = MB_ICONERROR;
        v.message = AccountNotSavedText(settingsFile);
        v.exitCode = kExitSettings;
        return v;
    }
    // Success still shows an information box, so Stopped supplies the text and the result is then
    // set to Accepted.
    RunVerdict v = Stopped(MB_ICONINFORMATION, IDS_ACCOUNT_DONE, kExitOk);
    v.result = RunResult::Accepted;
    return v;
}

RunVerdict InterpretRun(int32_t kind, int32_t status,
                        const std::vector<CServiceClient::FileIssue>& issues,
                        const CServiceClient::FailureReason& reason, bool delivered) {
    RunVerdict v = InterpretStatus(kind, status, issues);
    if (v.exitCode == kExitCommunication && delivered && kind != CServiceClient::RK_UPLOAD_LOG) {
        // The service has the whole body and may have stored it: sending again could send it
        // twice, so the user is told to look first.
        v.boxType = MB_ICONEXCLAMATION;
        v.message = LoadAppString(IDS_WARN_ANSWER_LOST);
        v.exitCode = kExitAnswerLost;
    }
    if (v.exitCode == kExitCommunication || v.exitCode == kExitAnswerLost ||
        v.exitCode == kExitNoHistory) {
        // The service could not be reached or understood: say what the transport or the answer
        // told us.
        v.detail = FailureDetailText(reason);
    }
    return v;
}

namespace {

RunVerdict InterpretStatus(int32_t kind, int32_t status,
                           const std::vector<CServiceClient::FileIssue>& issues) {
    // For the log request only CS_LOG_OK is accepted; every other status ends in kExitNoHistory.
    if (kind == CServiceClient::RK_UPLOAD_LOG) {
        if (status == CServiceClient::CS_LOG_OK) {
            return Accepted();
        }
        if (status == CServiceClient::CS_CANCELLED) {
            // The files were sent all the same: the exit code must not invite sending again.
            RunVerdict v = Cancelled();
            v.exitCode = kExitNoHistory;
            return v;
        }
        // Every upload was accepted before the log request: only the history is missing.
        return Stopped(MB_ICONEXCLAMATION, IDS_WARN_HISTORY_NOT_FETCHED, kExitNoHistory);
    }
    switch (status) {
        case CServiceClient::CS_UPLOAD_OK:
            return Accepted();
        case CServiceClient::CS_DELETE_FAILED: {
            // Stopped supplies the box type and exit code. The message is then replaced by one
            // line per issue, falling back to the same warning text when the list is empty.
            RunVerdict v = Stopped(MB_ICONEXCLAMATION, IDS_WARN_DELETE_FAILED, kExitRemovalFailed);
            v.message = IssueLines(issues, IDS_WARN_DELETE_FAILED);
            v.result = RunResult::Accepted;  // the files reached the service
            return v;
        }
        case CServiceClient::CS_FILE_ERROR: {
            // Nothing was stored: the file named has to be put right before sending again.
            RunVerdict v = Stopped(MB_ICONERROR, IDS_ERR_FILE_UNREADABLE, kExitInvalid);
            // With no issues the message is the cannot-connect text, not the unreadable-file text
            // loaded just before.
            v.message = IssueLines(issues, IDS_ERR_CANNOT_CONNECT);
            return v;
        }
        case CServiceClient::CS_CANCELLED:
            return Cancelled();
        case CServiceClient::CS_AUTH_ERROR: {
            RunVerdict v = Stopped(MB_ICONERROR, IDS_ERR_ACCOUNT_WRONG, kExitAccount);
            // Only an account refused during a run offers the account dialog; a refused sign-in
            // does not.
            v.askAccount = true;
            return v;
        }
        case CServiceClient::CS_STORE_FAILED:
            return Stopped(MB_ICONERROR, IDS_ERR_STORE_FAILED, kExitMyFolderFull);
        // Every unlisted status, unknown values included, counts as a communication failure, which
        // InterpretRun may turn into answer lost.
        default:
            return Stopped(MB_ICONERROR, IDS_ERR_CANNOT_CONNECT, kExitCommunication);
    }
}

}  // namespace

}  // namespace uilogic
