/*
 * Implements the cross-thread handshakes of a run. Reset clears every flag and result under the
 * delivery lock. Under that same lock, RequestCancel and CommitDelivery decide whether the cancel
 * or the delivery wins.
 */
#include "service/run_state.h"

#include "service/ServiceClient.h"

namespace service_run {

void RunState::Reset() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    m_cancel.store(false);
    m_delivered.store(false);
    m_stopRemoving.store(false);
    m_removing.store(false);
    status.store(CServiceClient::CS_BUSY);
    percent.store(0);
    posting.store(false);
    postedBytes.store(0);
    totalBytes.store(0);
    fileIssues.clear();
    failureReason = {};
}

bool RunState::RequestCancel() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    if (m_delivered.load()) {
        return false;
    }
    m_cancel.store(true);
    return true;
}

bool RunState::CommitDelivery() {
    const std::lock_guard<std::mutex> lock(m_deliveryLock);
    if (m_cancel.load()) {
        return false;
    }
    m_delivered.store(true);
    return true;
}

bool RunState::RequestStopRemoving() {
    m_stopRemoving.store(true);
    return !m_removing.load();
}

bool RunState::TakeFileInHand() {
    // The in-hand flag is set before the stop flag is read, so a stop this call misses still finds
    // m_removing true, and RequestStopRemoving returns false.
    m_removing.store(true);
    if (m_stopRemoving.load()) {
        m_removing.store(false);
        return false;
    }
    return true;
}

}  // namespace service_run
