#include "app/cli/request_runner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/cli/options.h"
#include "app/cli/progress_line.h"
#include "platform/console.h"
#include "res/strings.h"
#include "service/ServiceClient.h"

namespace cli {

namespace {

std::atomic<int> g_interrupts{0};
// While a request runs its monitor thread decides what a second Ctrl-C does.
std::atomic<bool> g_requestRunning{false};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");
static_assert(std::atomic<bool>::is_always_lock_free, "used from a signal handler");

// How often the monitor looks at Ctrl-C and redraws the progress line: a wake-up costs little,
// but on a slow link a few a second are most of what the tool does.
constexpr auto kMonitorTick = std::chrono::milliseconds(250);

const char* LabelFor(int32_t kind) {
    switch (kind) {
        case CServiceClient::RK_TRANSFER:
            return "transfer ";
        case CServiceClient::RK_MYFOLDER:
            return "my folder";
        default:
            return "log      ";
    }
}

}  // namespace

bool Interrupted() {
    return g_interrupts.load() > 0;
}

void NoteInterrupt() {
    if (g_interrupts.fetch_add(1) >= 1 && !g_requestRunning.load()) {
        plat::ExitNow(kExitCancelled);  // a second Ctrl-C with no request that could be harmed
    }
}

bool RequestRunner::HandleInterrupts() {
    const int interrupts = g_interrupts.load();
    if (interrupts >= 1 && !m_cancelAsked) {
        m_cancelAsked = true;
        m_cancelRefused = !m_run.RequestCancel();
        if (m_cancelRefused) {
            // The service has every byte: the answer decides, removal included.
            std::cerr << "\n" << LoadAppString(IDS_UPLOAD_DELIVERED) << "\n" << std::flush;
        }
    }
    if (interrupts < 2) {
        return false;
    }
    // A second Ctrl-C exits at once, the request unanswered; only a file being overwritten is
    // finished first, so that none is left half overwritten. The removal checks the stop before
    // each file after saying it has one in hand, so one of the two sides always sees the other.
    return m_run.RequestStopRemoving();
}

RequestRunner::RequestRunner(CServiceClient& client)
    : m_client(client), m_showProgress(plat::StandardErrorIsTerminal()) {}

uilogic::RunResult RequestRunner::Run() {
    const int32_t kind = m_client.m_nKind;
    // Once the log request is reached every upload was accepted: a Ctrl-C only costs the history.
    const int interruptedExit =
        kind == CServiceClient::RK_UPLOAD_LOG ? kExitNoHistory : kExitCancelled;
    if (Interrupted()) {
        m_exitCode = uilogic::ExitCodeAfter(m_exitCode, interruptedExit);
        return uilogic::RunResult::Stopped;
    }
    uilogic::PrepareRun(m_run);

    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    m_cancelAsked = false;
    m_cancelRefused = false;
    g_requestRunning.store(true);
    std::thread monitor([&] {
        uilogic::UploadMeter meter;
        std::unique_lock lock(mutex);
        bool drawn = false;
        while (!wake.wait_for(lock, kMonitorTick, [&] { return done; })) {
            if (HandleInterrupts()) {
                plat::ExitNow(uilogic::ExitCodeAfter(m_exitCode, interruptedExit));
            }
            if (!m_showProgress || kind == CServiceClient::RK_UPLOAD_LOG ||
                !m_run.posting.load(std::memory_order_acquire)) {
                continue;
            }
            if (const auto figures = meter.Sample(m_run)) {
                std::cerr << "\r"
                          << RenderProgressLine(LabelFor(kind), m_run.percent.load(), *figures)
                          << "\x1b[K" << std::flush;
                drawn = true;
            }
        }
        if (drawn) {
            std::cerr << "\n";
        }
    });
    kind == CServiceClient::RK_UPLOAD_LOG ? m_client.PostUploadLog(m_run)
                                          : m_client.AuthenticateAndUpload(m_run);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_one();
    monitor.join();
    g_requestRunning.store(false);
    if (g_interrupts.load() >= 2) {
        // The file in hand was finished; the rest are kept.
        plat::ExitNow(uilogic::ExitCodeAfter(m_exitCode, interruptedExit));
    }
    if (m_cancelRefused) {
        // That Ctrl-C could not stop anything: the attempt goes on as answered, and a new
        // Ctrl-C cancels the next request.
        int one = 1;
        g_interrupts.compare_exchange_strong(one, 0);
    }

    const uilogic::RunVerdict verdict = uilogic::InterpretRun(kind, m_run);
    if (!verdict.message.empty()) {
        std::cerr << verdict.message << "\n";
        // The reason on the line after the message.
        if (!verdict.detail.empty()) {
            std::cerr << verdict.detail << "\n";
        }
    }
    m_exitCode = uilogic::ExitCodeAfter(m_exitCode, verdict.exitCode);
    return verdict.result;
}

}  // namespace cli
