#pragma once

// Inside the Windows internet layer: WinInet's errors as the layer reports them.
#include <cstdint>

#include "platform/internet.h"

namespace plat::win {

// Where a request stood when a call failed: a time-out while connecting is the connect
// time-out, any later one the receive time-out.
enum class CallPhase { Connect, Transfer };

InternetFailure FailureOf(uint32_t code, CallPhase phase);

// Takes GetLastError() as the calling thread's last internet error; returns false.
bool FailFromSystem(CallPhase phase);

}  // namespace plat::win
