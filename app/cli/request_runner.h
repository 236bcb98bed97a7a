#pragma once

#include <cstdint>
#include <string>

#include "service/run_state.h"
#include "ui/logic/request_run.h"

class CServiceClient;

namespace cli {

// Runs one request of the client's kind in place, the way the upload progress window does on
// its worker: a new run (PrepareRun), then the request. No hold at 100: a terminal has no bar
// to show it. While it runs, a monitor thread draws the progress line (when standard error is a
// terminal) and turns Ctrl-C into the run's cancel request; once the upload is delivered it only
// says the answer is awaited. A second Ctrl-C exits, finishing the overwrite of a file in hand
// first.
class RequestRunner {
public:
    explicit RequestRunner(CServiceClient& client);

    // Runs the request of the client's kind, reports a failure on standard error and remembers
    // the exit code of the attempt (ExitCodeAfter).
    uilogic::RunResult Run();

    int exitCode() const { return m_exitCode; }

private:
    // Acts on Ctrl-C while the request runs; true when the process should exit now.
    bool HandleInterrupts();

    CServiceClient& m_client;
    service_run::RunState m_run;
    bool m_showProgress;
    int m_exitCode = 0;
    bool m_cancelAsked = false;
    bool m_cancelRefused = false;
};

// True once Ctrl-C was pressed.
bool Interrupted();

}  // namespace cli
