#pragma once

#include <cstdint>
#include <string>

#include "ui/logic/request_run.h"

class CServiceClient;

namespace cli {

// Runs one request of the client's kind in place, the way the upload progress window does on
// its worker: status and percentage reset, the cancel request cleared, then the request. While
// it runs, a monitor thread draws the progress line (when standard error is a terminal) and
// turns Ctrl-C into the client's cancel request; once the upload is delivered it only says the
// answer is awaited. A second Ctrl-C exits, finishing the overwrite of a file in hand first.
class RequestRunner {
public:
    explicit RequestRunner(CServiceClient& client);

    // Runs the request of the client's kind, reports a failure on standard error and remembers
    // the exit code the outcome stands for.
    uilogic::RunResult Run();

    int exitCode() const { return m_exitCode; }

private:
    // Acts on Ctrl-C while the request runs; true when the process should exit now.
    bool HandleInterrupts();

    CServiceClient& m_client;
    bool m_showProgress;
    int m_exitCode = 0;
    bool m_cancelAsked = false;
    bool m_cancelRefused = false;
};

// True once Ctrl-C was pressed.
bool Interrupted();

}  // namespace cli
