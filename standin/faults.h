#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace standin {

// The fault switches: per endpoint ("auth", "post", "myfolder", "log") or for all ("any").
// A fault set for an endpoint wins over one set for "any". Waiters (stalled requests) are woken
// whenever a switch changes or the service stops.
class Faults {
public:
    static bool validFault(const std::string& fault);        // "" counts as valid (none)
    static bool validEndpoint(const std::string& endpoint);  // "any" included

    // "notoken", "emptytoken" and "badtoken" change only the "token:" item of an accepted
    // sign-in: left out, empty, or not valid UTF-8. Everything else is answered as usual.
    static bool altersToken(const std::string& fault);
    // `answer` (";"-separated items) with its "token:" item changed as `fault` says.
    static std::string withTokenFault(const std::string& fault, const std::string& answer);

    // Sets or clears ("") a fault. A switch for "any" replaces every endpoint's switch.
    void set(const std::string& fault, const std::string& endpoint);
    std::string faultFor(const std::string& endpoint) const;

    // Waits while the fault for `endpoint` is `fault` ("stall" or "hold"), the service runs and
    // `keepWaiting()` says so. Returns true when the fault was lifted (the request may go on).
    bool waitWhile(const std::string& fault, const std::string& endpoint,
                   const std::function<bool()>& keepWaiting);

    void stop();
    bool stopping() const;

private:
    std::string faultForLocked(const std::string& endpoint) const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<std::string, std::string> m_faults;  // endpoint -> fault
    bool m_stopping = false;
};

}  // namespace standin
