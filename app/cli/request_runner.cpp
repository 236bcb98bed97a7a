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
#include "app/shell/message_box.h"
#include "res/strings.h"
#include "service/ServiceClient.h"

namespace cli {

namespace {

std::atomic<int> g_interrupts{0};
static_assert(std::atomic<int>::is_always_lock_free, "used from a signal handler");

void PrintMessage(unsigned id) {
    std::cerr << LoadAppString(static_cast<uint16_t>(id)) << "\n";
}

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

int RequestRunner::Run(int32_t kind) {
    if (Interrupted()) {
        m_exitCode = kExitCancelled;
        return IDCANCEL;
    }
    m_client.m_nKind = kind;
    m_client.m_nStatus = CServiceClient::CS_BUSY;
    m_client.m_nPercent = 0;
    m_client.m_bCancel = false;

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

    switch (status) {
        case CServiceClient::CS_UPLOAD_OK:
        case CServiceClient::CS_LOG_OK:
            return IDOK;
        case CServiceClient::CS_DELETE_FAILED:
            PrintMessage(IDS_WARN_DELETE_FAILED);
            m_exitCode = kExitRemovalFailed;
            return IDOK;
        case CServiceClient::CS_CANCELLED:
            m_exitCode = kExitCancelled;
            return IDCANCEL;
        case CServiceClient::CS_AUTH_ERROR:
            PrintMessage(IDS_ERR_ACCOUNT_WRONG);
            m_exitCode = kExitAccount;
            return IDCANCEL;
        case CServiceClient::CS_STORE_FAILED:
            PrintMessage(IDS_ERR_STORE_FAILED);
            m_exitCode = kExitMyFolderFull;
            return IDCANCEL;
        default:
            PrintMessage(IDS_ERR_CANNOT_CONNECT);
            m_exitCode = kExitCommunication;
            return IDCANCEL;
    }
}

}  // namespace cli
