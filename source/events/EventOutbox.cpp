#include "events/EventOutbox.h"

#include <iterator>
#include <utility>

namespace OrvexWebAPI {

uint32_t EventOutbox::Put(const void* window, std::unique_ptr<EventPayload> payload,
                          const std::function<bool()>& windowOpen) {
    std::lock_guard<std::mutex> hold(lock_);
    if (!windowOpen()) return 0;
    uint32_t key = last_key_ + 1;
    // Keys wrap after four billion events; a key still waiting is not reused.
    while (key == 0 || posted_.count(key) != 0) ++key;
    posted_.emplace(key, Parcel{window, std::move(payload)});
    last_key_ = key;
    return key;
}

std::unique_ptr<EventPayload> EventOutbox::Take(uint32_t key, const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = posted_.find(key);
    if (found == posted_.end() || found->second.window != window) return nullptr;
    std::unique_ptr<EventPayload> payload = std::move(found->second.payload);
    posted_.erase(found);
    return payload;
}

void EventOutbox::Defer(uint32_t thread, Parcel parcel) {
    std::lock_guard<std::mutex> hold(lock_);
    deferred_[thread].push_back(std::move(parcel));
}

std::optional<uint64_t> EventOutbox::EarliestDeferred(uint32_t thread) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = deferred_.find(thread);
    if (found == deferred_.end()) return std::nullopt;
    return found->second.front().arrival;
}

EventOutbox::Parcel EventOutbox::TakeDeferred(uint32_t thread) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = deferred_.find(thread);
    if (found == deferred_.end()) return Parcel{};
    Parcel parcel = std::move(found->second.front());
    found->second.pop_front();
    if (found->second.empty()) deferred_.erase(found);
    return parcel;
}

void EventOutbox::DropWindow(const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto entry = posted_.begin(); entry != posted_.end();)
        entry = entry->second.window == window ? posted_.erase(entry) : std::next(entry);
    for (auto queue = deferred_.begin(); queue != deferred_.end();) {
        auto& parcels = queue->second;
        for (auto parcel = parcels.begin(); parcel != parcels.end();)
            parcel = parcel->window == window ? parcels.erase(parcel) : std::next(parcel);
        queue = parcels.empty() ? deferred_.erase(queue) : std::next(queue);
    }
}

void EventOutbox::DropAll() {
    std::lock_guard<std::mutex> hold(lock_);
    posted_.clear();
    deferred_.clear();
}

}  // namespace OrvexWebAPI
