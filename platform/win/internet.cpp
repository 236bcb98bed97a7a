// The internet layer on Windows: each call forwards to its WinInet namesake. What WinInet does
// not offer itself is added here:
// - The abort check of a connection. WinInet's calls block; a request with an abort check runs
//   them on a thread of its own while the caller asks the check every 250 ms. When it says stop,
//   the caller returns at once (kErrorOperationCancelled) and the request's handle is closed,
//   which ends the waiting call on Windows; under Wine the call goes on until its time-out,
//   on bytes of its own, and nothing waits for it.
// - The send time-out follows the receive time-out, so that a server that stops reading the
//   body is given up too. WinInet's receive time-out applies to each wait for data, not to the
//   answer phase as a whole.
// - The wait for the answer starts once the body has left: on a slow link the system's send
//   queue still holds part of it when the last write returns, so the answer's time-out is
//   lengthened by the time that queue is estimated to take (SendPace).
// - An answer that never came is a failure: Wine ends a timed-out wait for the answer as if it
//   had come, without a status.
#include <windows.h>

#include <wininet.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The layer's functions carry the names that <wininet.h> turns into macros for its A and W forms.
#undef InternetOpen
#undef InternetConnect
#undef InternetSetOption
#undef HttpOpenRequest
#undef HttpAddRequestHeaders
#undef HttpSendRequestEx
#undef HttpEndRequest
#undef HttpQueryInfo

#include "platform/internet.h"
#include "platform/win/internet_errors.h"
#include "platform/win/send_pace.h"

using SystemHandle = HINTERNET;  // WinInet's; inside plat, HINTERNET is the layer's own

namespace plat {

namespace {

using win::CallPhase;

constexpr auto kAbortPoll = std::chrono::milliseconds(250);

// What a blocking call gave: its result, its error and, for writes and reads, the bytes it
// moved. Shared with the thread that runs it, which may outlive the request after a cancel.
struct CallOutcome {
    BOOL ok = FALSE;
    DWORD error = 0;
    DWORD count = 0;
    std::vector<char> data;  // the bytes to write, or those read
};
using Call = std::function<void(CallOutcome&)>;

// A thread that runs a request's blocking calls one at a time.
class CallRunner {
public:
    CallRunner() : m_state(std::make_shared<State>()) {
        m_thread = std::thread([state = m_state] { Loop(*state); });
    }

    ~CallRunner() {
        bool busy = false;
        {
            std::lock_guard lock(m_state->mutex);
            m_state->stop = true;
            busy = m_state->job != nullptr;
        }
        m_state->wake.notify_all();
        // A call left behind by a cancel ends on its own time-out; nobody waits for it.
        if (busy) {
            m_thread.detach();
        } else {
            m_thread.join();
        }
    }

    CallRunner(const CallRunner&) = delete;
    CallRunner& operator=(const CallRunner&) = delete;

    // Runs `call` on the thread. False, with the call still running, once `abort` says stop.
    bool Run(Call call, const std::shared_ptr<CallOutcome>& outcome,
             const std::function<bool()>& abort) {
        std::unique_lock lock(m_state->mutex);
        m_state->job = [call = std::move(call), outcome] { call(*outcome); };
        m_state->wake.notify_all();
        while (!m_state->wake.wait_for(lock, kAbortPoll, [&] { return !m_state->job; })) {
            lock.unlock();
            const bool stop = abort();
            lock.lock();
            if (stop && m_state->job) {
                return false;
            }
        }
        return true;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> job;
        bool stop = false;
    };

    static void Loop(State& state) {
        std::unique_lock lock(state.mutex);
        for (;;) {
            state.wake.wait(lock, [&] { return state.job || state.stop; });
            if (!state.job) {
                return;
            }
            const auto job = state.job;
            lock.unlock();
            job();
            lock.lock();
            state.job = nullptr;
            state.wake.notify_all();
        }
    }

    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

}  // namespace

struct InternetObject {
    enum class Kind { Session, Connection, Request };

    InternetObject(Kind k, SystemHandle h) : kind(k), handle(h) {}
    ~InternetObject() {
        runner.reset();
        if (handle) {
            ::InternetCloseHandle(handle);
        }
    }
    InternetObject(const InternetObject&) = delete;
    InternetObject& operator=(const InternetObject&) = delete;

    Kind kind;
    SystemHandle handle;  // null once a cancel closed it
    // A connection's settings, carried into the requests opened on it.
    uint32_t receiveTimeoutMs = 0;
    std::function<bool()> abortCheck;
    // A request's thread for blocking calls, made at its first one.
    std::unique_ptr<CallRunner> runner;
    // How fast a request's body left.
    win::SendPace pace;
};

namespace {

InternetObject* As(HINTERNET h, InternetObject::Kind kind) {
    return h && h->kind == kind ? h : nullptr;
}

bool FailBool(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return false;
}

HINTERNET Fail(uint32_t code, const char* text) {
    SetInternetLastError(code, text);
    return nullptr;
}

bool Cancelled() {
    return FailBool(kErrorOperationCancelled, "the caller cancelled the request");
}

// Runs one WinInet call of a request that may wait on the network; nullptr when it failed or
// was cancelled (the last error says which).
std::shared_ptr<CallOutcome> Blocking(InternetObject& r, CallPhase phase, Call call,
                                      std::vector<char> data = {}) {
    if (!r.handle || (r.abortCheck && r.abortCheck())) {
        Cancelled();
        return nullptr;
    }
    auto outcome = std::make_shared<CallOutcome>();
    outcome->data = std::move(data);
    if (!r.abortCheck) {
        call(*outcome);
    } else {
        if (!r.runner) {
            r.runner = std::make_unique<CallRunner>();
        }
        if (!r.runner->Run(std::move(call), outcome, r.abortCheck)) {
            // Ends the waiting call where closing does; the request is of no further use.
            ::InternetCloseHandle(r.handle);
            r.handle = nullptr;
            Cancelled();
            return nullptr;
        }
    }
    if (!outcome->ok) {
        ::SetLastError(outcome->error);
        win::FailFromSystem(phase);
        return nullptr;
    }
    return outcome;
}

HINTERNET Wrap(InternetObject::Kind kind, SystemHandle handle) {
    if (!handle) {
        win::FailFromSystem(CallPhase::Connect);
        return nullptr;
    }
    // Owned by the caller until InternetCloseHandle.
    return std::make_unique<InternetObject>(kind, handle).release();
}

}  // namespace

HINTERNET InternetOpen(const char* szAgent, uint32_t dwAccessType, const char* szProxy,
                       const char* szProxyBypass, uint32_t dwFlags) {
    // The access types share their values with WinInet's.
    return Wrap(InternetObject::Kind::Session,
                ::InternetOpenA(szAgent, dwAccessType, szProxy, szProxyBypass, dwFlags));
}

HINTERNET InternetConnect(HINTERNET hInternet, const char* szServerName, uint16_t nPort) {
    InternetObject* session = As(hInternet, InternetObject::Kind::Session);
    if (!session) {
        return Fail(kErrorIncorrectHandleType, "not an internet handle");
    }
    return Wrap(InternetObject::Kind::Connection,
                ::InternetConnectA(session->handle, szServerName, nPort, nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0));
}

bool InternetSetOption(HINTERNET hObject, uint32_t dwOption, const void* pBuffer,
                       uint32_t dwBufferLength) {
    if (!hObject) {
        return FailBool(kErrorIncorrectHandleType, "null handle");
    }
    if (!::InternetSetOptionA(hObject->handle, dwOption, const_cast<void*>(pBuffer),
                              dwBufferLength)) {
        return win::FailFromSystem(CallPhase::Connect);
    }
    if (dwOption == kOptionReceiveTimeout && pBuffer && dwBufferLength == sizeof(uint32_t)) {
        std::memcpy(&hObject->receiveTimeoutMs, pBuffer, sizeof(uint32_t));
        if (!::InternetSetOptionA(hObject->handle, INTERNET_OPTION_SEND_TIMEOUT,
                                  const_cast<void*>(pBuffer), dwBufferLength)) {
            return win::FailFromSystem(CallPhase::Connect);
        }
    }
    return true;
}

bool InternetSetAbortCheck(HINTERNET hConnect, std::function<bool()> check) {
    InternetObject* c = As(hConnect, InternetObject::Kind::Connection);
    if (!c) {
        return FailBool(kErrorIncorrectHandleType, "not a connection handle");
    }
    c->abortCheck = std::move(check);
    return true;
}

HINTERNET HttpOpenRequest(HINTERNET hConnect, const char* szVerb, const char* szObjectName,
                          const char* szVersion, const char* szAcceptType, uint32_t dwFlags) {
    InternetObject* c = As(hConnect, InternetObject::Kind::Connection);
    if (!c) {
        return Fail(kErrorIncorrectHandleType, "not a connection handle");
    }
    const char* acceptTypes[] = {szAcceptType, nullptr};
    HINTERNET request = Wrap(InternetObject::Kind::Request,
                             ::HttpOpenRequestA(c->handle, szVerb, szObjectName, szVersion, nullptr,
                                                szAcceptType ? acceptTypes : nullptr, dwFlags, 0));
    if (request) {
        request->abortCheck = c->abortCheck;
        request->receiveTimeoutMs = c->receiveTimeoutMs;
    }
    return request;
}

bool HttpAddRequestHeaders(HINTERNET hRequest, const char* szHeaders, uint32_t dwLength,
                           uint32_t dwModifiers) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (!::HttpAddRequestHeadersA(r->handle, szHeaders, dwLength, dwModifiers)) {
        return win::FailFromSystem(CallPhase::Connect);
    }
    return true;
}

bool HttpSendRequestEx(HINTERNET hRequest, uint32_t dwTotalLength) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    const SystemHandle h = r->handle;
    const bool sent = Blocking(*r, CallPhase::Connect, [h, dwTotalLength](CallOutcome& out) {
                          INTERNET_BUFFERSA body{};
                          body.dwStructSize = sizeof body;
                          body.dwBufferTotal = dwTotalLength;
                          out.ok = ::HttpSendRequestExA(h, &body, nullptr, 0, 0);
                          out.error = ::GetLastError();
                      }) != nullptr;
    if (sent) {
        r->pace.Begin(win::SendPace::Clock::now());
    }
    return sent;
}

bool InternetWriteFile(HINTERNET hRequest, const void* pBuffer, uint32_t dwLength,
                       uint32_t* pdwWritten) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (pdwWritten) {
        *pdwWritten = 0;
    }
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    // The call may outlive this one after a cancel: it writes a copy.
    const auto* bytes = static_cast<const char*>(pBuffer);
    std::vector<char> copy(bytes, bytes + (pBuffer ? dwLength : 0));
    const SystemHandle h = r->handle;
    const auto outcome = Blocking(
        *r, CallPhase::Transfer,
        [h](CallOutcome& out) {
            out.ok = ::InternetWriteFile(h, out.data.data(), static_cast<DWORD>(out.data.size()),
                                         &out.count);
            out.error = ::GetLastError();
        },
        std::move(copy));
    if (outcome) {
        r->pace.Written(win::SendPace::Clock::now(), outcome->count);
        if (pdwWritten) {
            *pdwWritten = outcome->count;
        }
    }
    return outcome != nullptr;
}

bool HttpEndRequest(HINTERNET hRequest) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    const SystemHandle h = r->handle;
    DWORD answerTimeoutMs = r->receiveTimeoutMs;
    // A request whose handle a cancel closed has no option to set: a null handle would set the
    // process-wide default instead.
    if (const auto drain = r->pace.DrainTime(); h && drain.count() > 0 && answerTimeoutMs > 0) {
        answerTimeoutMs = static_cast<DWORD>(
            std::min<uint64_t>(uint64_t{answerTimeoutMs} + static_cast<uint64_t>(drain.count()),
                               std::numeric_limits<DWORD>::max() / 2));
        if (!::InternetSetOptionA(h, INTERNET_OPTION_RECEIVE_TIMEOUT, &answerTimeoutMs,
                                  sizeof answerTimeoutMs)) {
            return win::FailFromSystem(CallPhase::Transfer);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    if (!Blocking(*r, CallPhase::Transfer, [h](CallOutcome& out) {
            out.ok = ::HttpEndRequestA(h, nullptr, 0, 0);
            out.error = ::GetLastError();
        })) {
        return false;
    }
    DWORD status = 0;
    DWORD length = sizeof status;
    if (::HttpQueryInfoA(h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &length,
                         nullptr) &&
        status != 0) {
        return true;
    }
    const bool waitedOut = answerTimeoutMs > 0 && std::chrono::steady_clock::now() - start >=
                                                      std::chrono::milliseconds(answerTimeoutMs);
    if (waitedOut) {
        SetInternetLastError(ERROR_INTERNET_TIMEOUT, "no answer within the receive time-out",
                             InternetFailure::ReceiveTimedOut);
    } else {
        SetInternetLastError(ERROR_HTTP_INVALID_SERVER_RESPONSE, "the answer had no status line",
                             InternetFailure::ConnectionCut);
    }
    return false;
}

bool HttpQueryInfo(HINTERNET hRequest, uint32_t dwInfoLevel, void* pBuffer,
                   uint32_t* pdwBufferLength) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    if (!pdwBufferLength) {
        return FailBool(ERROR_INVALID_PARAMETER, "no buffer length");
    }
    DWORD length = *pdwBufferLength;
    const BOOL ok = ::HttpQueryInfoA(r->handle, dwInfoLevel, pBuffer, &length, nullptr);
    *pdwBufferLength = length;
    return ok || win::FailFromSystem(CallPhase::Transfer);
}

bool InternetReadFile(HINTERNET hRequest, void* pBuffer, uint32_t dwLength, uint32_t* pdwRead) {
    InternetObject* r = As(hRequest, InternetObject::Kind::Request);
    if (pdwRead) {
        *pdwRead = 0;
    }
    if (!r) {
        return FailBool(kErrorIncorrectHandleType, "not a request handle");
    }
    const SystemHandle h = r->handle;
    const auto outcome = Blocking(
        *r, CallPhase::Transfer,
        [h](CallOutcome& out) {
            out.ok = ::InternetReadFile(h, out.data.data(), static_cast<DWORD>(out.data.size()),
                                        &out.count);
            out.error = ::GetLastError();
        },
        std::vector<char>(dwLength));
    if (!outcome) {
        return false;
    }
    std::memcpy(pBuffer, outcome->data.data(), outcome->count);
    if (pdwRead) {
        *pdwRead = outcome->count;
    }
    return true;
}

bool InternetCloseHandle(HINTERNET hObject) {
    if (!hObject) {
        return FailBool(ERROR_INVALID_HANDLE, "null handle");
    }
    std::unique_ptr<InternetObject> owned(hObject);
    return true;
}

}  // namespace plat
