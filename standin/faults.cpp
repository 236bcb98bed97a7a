/*
 * Holds the per-endpoint fault switches behind one mutex and a condition variable. set and stop
 * change the state and wake every waiter, faultFor reads it, and waitWhile lets a request thread
 * sleep until its fault changes, the service stops, or the caller gives up. The static helpers
 * check names and rewrite a sign-in answer.
 */
#include "standin/faults.h"

namespace standin {

bool Faults::validFault(const std::string& fault) {
    return fault.empty() || fault == "500" || fault == "garbage" || fault == "autherror" ||
           fault == "storefail" || fault == "stall" || fault == "hold" || fault == "drop" ||
           altersToken(fault);
}

bool Faults::altersToken(const std::string& fault) {
    return fault == "notoken" || fault == "emptytoken" || fault == "badtoken";
}

// Walks the answer item by item, including an empty last item after a trailing ';'. Items that end
// up empty are dropped, and the rest are rejoined with single ';'. For example, "ok;token:ab" with
// "notoken" gives "ok", and with "emptytoken" gives "ok;token:".
std::string Faults::withTokenFault(const std::string& fault, const std::string& answer) {
    std::string out;
    size_t start = 0;
    while (start <= answer.size()) {
        size_t end = answer.find(';', start);
        if (end == std::string::npos) {
            end = answer.size();
        }
        std::string item = answer.substr(start, end - start);
        if (item.starts_with("token:")) {
            if (fault == "notoken") {
                item.clear();
            } else if (fault == "emptytoken") {
                item = "token:";
            } else if (fault == "badtoken") {
                // A lone continuation byte and a truncated sequence: not UTF-8.
                item = "token:\x80" + item.substr(6) + "\xE3\x81";
            }
        }
        if (!item.empty()) {
            out += (out.empty() ? "" : ";") + item;
        }
        start = end + 1;
    }
    return out;
}

bool Faults::validEndpoint(const std::string& endpoint) {
    return endpoint == "auth" || endpoint == "post" || endpoint == "myfolder" ||
           endpoint == "log" || endpoint == "any";
}

void Faults::set(const std::string& fault, const std::string& endpoint) {
    {
        std::lock_guard lock(m_mutex);
        // Clearing with "" for "any" therefore removes every switch.
        if (endpoint == "any") {
            m_faults.clear();
        }
        if (fault.empty()) {
            m_faults.erase(endpoint);
        } else {
            m_faults[endpoint] = fault;
        }
    }
    m_changed.notify_all();
}

std::string Faults::faultForLocked(const std::string& endpoint) const {
    auto it = m_faults.find(endpoint);
    if (it != m_faults.end()) {
        return it->second;
    }
    it = m_faults.find("any");
    return it == m_faults.end() ? std::string() : it->second;
}

std::string Faults::faultFor(const std::string& endpoint) const {
    std::lock_guard lock(m_mutex);
    return faultForLocked(endpoint);
}

bool Faults::waitWhile(const std::string& fault, const std::string& endpoint,
                       const std::function<bool()>& keepWaiting) {
    std::unique_lock lock(m_mutex);
    // The lock is released while keepWaiting runs, so the callback may take it itself, for
    // instance through faultFor or stopping. The loop re-checks the fault after every wake, so a
    // spurious wake only costs one more pass.
    while (!m_stopping && faultForLocked(endpoint) == fault) {
        // Short waits: the client may hang up while nothing here changes.
        m_changed.wait_for(lock, std::chrono::milliseconds(50));
        lock.unlock();
        const bool keep = keepWaiting();
        lock.lock();
        if (!keep) {
            return false;
        }
    }
    return !m_stopping;
}

void Faults::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
}

bool Faults::stopping() const {
    std::lock_guard lock(m_mutex);
    return m_stopping;
}

}  // namespace standin
