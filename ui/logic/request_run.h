#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/ServiceClient.h"
#include "ui/logic/exit_code.h"

namespace uilogic {

// How one request run ends, as the upload sequence sees it: accepted (go on), or stopped (it
// failed or was cancelled, and the user has been told).
enum class RunResult { Accepted, Stopped };

// Starts a new run of the request the client's m_nKind names: the run's one reset (busy, no
// progress, no cancel or stop asked, nothing delivered, no results). A run state may come from
// an earlier run, whose final status must not end this one and whose Cancel must not stop it.
void PrepareRun(service_run::RunState& run);

// What a finished run means for the user.
struct RunVerdict {
    RunResult result = RunResult::Stopped;
    int boxType = 0;          // the message box's type, when there is a message
    std::string message;      // the message to show; empty when there is none
    std::string detail;       // why, under the message; empty when there is nothing to add
    bool askAccount = false;  // the stored account was refused: offer the account dialog
    int exitCode = kExitOk;   // the command line's exit code for this outcome
};

// Interprets the final status of a run of `kind`; `issues` name the files a failed send or a
// removal was about, `reason` why the service gave no usable answer. `delivered`: every byte of
// an upload's body reached the service, so an upload without a usable answer may have been
// stored, and is told as such (sent, answer lost), never as "cannot connect".
RunVerdict InterpretRun(int32_t kind, int32_t status,
                        const std::vector<CServiceClient::FileIssue>& issues = {},
                        const CServiceClient::FailureReason& reason = {}, bool delivered = false);

// InterpretRun on a finished run's final status, its file issues, its failure reason and
// whether its body was delivered.
RunVerdict InterpretRun(int32_t kind, const service_run::RunState& run);

// What a finished sign-in (Authenticate with a password) means for the user: accepted (then
// the account is to be stored, see InterpretAccountStored), the account refused, or the service
// not reached. The account window and `velkari-upload login` show the same.
RunVerdict InterpretSignIn(int32_t status, const CServiceClient::FailureReason& reason = {});

// The account of an accepted sign-in was stored in `settingsFile`, or could not be: never "set
// up" unless stored.
RunVerdict InterpretAccountStored(bool stored, const std::string& settingsFile);

// One line that says which file and why it was not sent or not removed.
std::string FileIssueText(const CServiceClient::FileIssue& issue);

}  // namespace uilogic
