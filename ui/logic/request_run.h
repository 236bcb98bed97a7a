#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "service/ServiceClient.h"

namespace uilogic {

// How one request run ends, as the upload sequence sees it: accepted (go on), or stopped (it
// failed or was cancelled, and the user has been told).
enum class RunResult { Accepted, Stopped };

// Exit codes of the command-line tool, one per outcome a user needs to tell apart.
enum ExitCode : int {
    kExitOk = 0,
    kExitHistory = 1,        // sent, but the history file could not be written
    kExitUsage = 2,          // bad command line
    kExitInvalid = 3,        // input refused before anything was sent
    kExitAccount = 4,        // no account configured, or the service rejected it
    kExitMyFolderFull = 5,   // the my folder could not take the files
    kExitCommunication = 6,  // the service could not be reached or answered an error
    kExitRemovalFailed = 7,  // uploaded, but a source file could not be removed
    kExitNoHistory = 8,      // uploaded, but the history could not be fetched
    kExitSettings = 9,       // the account could not be stored in (or cleared from) the settings
    kExitCancelled = 130,    // Ctrl-C
};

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
// removal was about, `reason` why the service gave no usable answer.
RunVerdict InterpretRun(int32_t kind, int32_t status,
                        const std::vector<CServiceClient::FileIssue>& issues = {},
                        const CServiceClient::FailureReason& reason = {});

// InterpretRun on a finished run's final status, its file issues and its failure reason.
RunVerdict InterpretRun(int32_t kind, const service_run::RunState& run);

// One line that says which file and why it was not sent or not removed.
std::string FileIssueText(const CServiceClient::FileIssue& issue);

// A string-table text with its "%s" replaced by `value`.
std::string FormatAppString(unsigned id, const std::string& value);

}  // namespace uilogic
