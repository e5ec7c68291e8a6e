#include "events/PendingDisplayEvents.h"

#include <iterator>

namespace OrvexWebAPI {

void PendingDisplayEvents::Open(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    open_.insert(window);
}

void PendingDisplayEvents::Close(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    open_.erase(window);
    for (auto entry = posted_.begin(); entry != posted_.end();)
        entry = entry->second == window ? posted_.erase(entry) : std::next(entry);
    for (auto queue = deferred_.begin(); queue != deferred_.end();) {
        auto& events = queue->second;
        for (auto event = events.begin(); event != events.end();)
            event = event->window == window ? events.erase(event) : std::next(event);
        queue = events.empty() ? deferred_.erase(queue) : std::next(queue);
    }
}

uint32_t PendingDisplayEvents::Put(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    if (open_.count(window) == 0) return 0;
    uint32_t key = last_key_ + 1;
    // Keys wrap after four billion events; a key still waiting is not reused.
    while (key == 0 || posted_.count(key) != 0) ++key;
    posted_.emplace(key, window);
    last_key_ = key;
    return key;
}

bool PendingDisplayEvents::Take(uint32_t key, const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = posted_.find(key);
    if (found == posted_.end() || found->second != window) return false;
    posted_.erase(found);
    return true;
}

void PendingDisplayEvents::Defer(uint32_t thread, const void* window, uint64_t arrival) {
    std::lock_guard<std::mutex> hold(lock_);
    deferred_[thread].push_back(Deferred{window, arrival});
}

std::optional<uint64_t> PendingDisplayEvents::EarliestDeferred(uint32_t thread) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = deferred_.find(thread);
    if (found == deferred_.end()) return std::nullopt;
    return found->second.front().arrival;
}

const void* PendingDisplayEvents::TakeDeferred(uint32_t thread) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = deferred_.find(thread);
    if (found == deferred_.end()) return nullptr;
    const void* window = found->second.front().window;
    found->second.pop_front();
    if (found->second.empty()) deferred_.erase(found);
    return window;
}

}  // namespace OrvexWebAPI
