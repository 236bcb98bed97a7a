#pragma once

namespace uilogic {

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
    kExitAnswerLost = 10,    // the whole body went out but no answer came: stored or not, unknown
    kExitPartlySent = 11,    // the transfer went out, the my-folder upload did not
    kExitCancelled = 130,    // Ctrl-C
};

// The exit code of an attempt that ended with `sofar` and then met `next`. The first outcome
// worth an exit code stands: a run stops at a failure, so what comes after one only happens
// when the files were already accepted, and what the user must act on first (a source left on
// disk) came first. A later failure (no history, a history file not written) never hides it.
int ExitCodeAfter(int sofar, int next);

}  // namespace uilogic
