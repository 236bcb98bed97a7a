// The calling thread's last internet error, kept the same way over libcurl and over WinInet.
#include <string>

#include "platform/internet.h"

namespace plat {

namespace {

struct LastError {
    uint32_t code = 0;
    std::string text;
    InternetFailure failure = InternetFailure::None;
};

// Each thread gets its own record, made at its first use, so an error set on one thread never
// shows on another.
LastError& ThreadLastError() {
    thread_local LastError error;
    return error;
}

}  // namespace

uint32_t InternetLastError() {
    return ThreadLastError().code;
}

// The pointer stays valid only until the next call to SetInternetLastError on the same thread,
// since that reassigns the string.
const char* InternetLastErrorText() {
    return ThreadLastError().text.c_str();
}

InternetFailure InternetLastFailure() {
    return ThreadLastError().failure;
}

void SetInternetLastError(uint32_t dwError, const char* szText) {
    // Every code but the two matched below counts as Other, zero included.
    InternetFailure failure = InternetFailure::Other;
    if (dwError == kErrorTimeout) {
        failure = InternetFailure::ReceiveTimedOut;
    } else if (dwError == kErrorOperationCancelled) {
        failure = InternetFailure::Cancelled;
    }
    SetInternetLastError(dwError, szText, failure);
}

void SetInternetLastError(uint32_t dwError, const char* szText, InternetFailure failure) {
    LastError& e = ThreadLastError();
    e.code = dwError;
    // A null text is kept as empty, so InternetLastErrorText never returns null.
    e.text = szText ? szText : "";
    e.failure = failure;
}

}  // namespace plat
