#include "app/cli/request_runner.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <iostream>
#include <mutex>
#include <thread>

#include "app/cli/options.h"
#include "app/cli/progress_line.h"
#include "res/strings.h"
#include "service/ServiceClient.h"

namespace cli {

namespace {

std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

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
    if (g_interrupts.fetch_add(1) >= 1) {
        // A second Ctrl-C: the request did not give up fast enough (a server that stalls).
        _exit(kExitCancelled);
    }
}

RequestRunner::RequestRunner(CServiceClient& client, uint64_t totalBytes)
    : m_client(client), m_totalBytes(totalBytes), m_showProgress(::isatty(STDERR_FILENO) == 1) {}

uilogic::RunResult RequestRunner::Run() {
    if (Interrupted()) {
        m_exitCode = kExitCancelled;
        return uilogic::RunResult::Stopped;
    }
    const int32_t kind = m_client.m_nKind;
    uilogic::PrepareRun(m_client);

    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread monitor([&] {
        const auto started = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex);
        bool drawn = false;
        // The speed is that of the value bytes: once they are all out, the wait for the answer
        // does not count.
        double valuesDoneAt = -1;
        while (!wake.wait_for(lock, std::chrono::milliseconds(200), [&] { return done; })) {
            if (Interrupted()) {
                m_client.m_bCancel = true;
            }
            if (m_showProgress && kind != CServiceClient::RK_UPLOAD_LOG &&
                m_client.m_bPosting.load(std::memory_order_acquire)) {
                const int percent = m_client.m_nPercent.load();
                double elapsed =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
                        .count();
                if (percent >= 100 && valuesDoneAt < 0) {
                    valuesDoneAt = elapsed;
                }
                if (valuesDoneAt >= 0) {
                    elapsed = valuesDoneAt;
                }
                std::cerr << "\r"
                          << RenderProgressLine(LabelFor(kind), percent,
                                                m_totalBytes * static_cast<uint64_t>(percent) / 100,
                                                m_totalBytes, elapsed)
                          << "\x1b[K" << std::flush;
                drawn = true;
            }
        }
        if (drawn) {
            std::cerr << "\n";
        }
    });
    const int status = kind == CServiceClient::RK_UPLOAD_LOG ? m_client.PostUploadLog()
                                                             : m_client.AuthenticateAndUpload();
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    wake.notify_one();
    monitor.join();

    const uilogic::RunVerdict verdict = uilogic::InterpretRun(kind, status);
    if (!verdict.message.empty()) {
        std::cerr << verdict.message << "\n";
    }
    if (verdict.exitCode != kExitOk) {
        m_exitCode = verdict.exitCode;
    }
    return verdict.result;
}

}  // namespace cli
