/*
 * Counts, per window and under one mutex, the display events added and not yet taken.
 */
#include "events/PendingDisplayEvents.h"

namespace OrvexWebAPI {

bool PendingDisplayEvents::Add(const void* window, const std::function<bool()>& windowOpen) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!windowOpen()) return false;
    ++pending_[window];
    return true;
}

bool PendingDisplayEvents::Take(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = pending_.find(window);
    if (found == pending_.end()) return false;
    // The entry goes with its last event: after two Adds, the third Take finds none and returns
    // false.
    if (--found->second == 0) pending_.erase(found);
    return true;
}

void PendingDisplayEvents::DropWindow(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    pending_.erase(window);
}

}  // namespace OrvexWebAPI
