#include "events/EventOutbox.h"

#include <iterator>
#include <utility>

namespace OrvexWebAPI {

bool EventOutbox::Full(const void* window) const {
    const auto found = waiting_.find(window);
    return found != waiting_.end() && found->second.payloads.size() >= backlog_;
}

// Keys wrap after four billion messages, never to 0; only one of a window's
// keys is under way at a time.
uint32_t EventOutbox::NextKey() {
    if (++last_key_ == 0) ++last_key_;
    return last_key_;
}

EventOutbox::Putting EventOutbox::Put(const void* window, std::unique_ptr<EventPayload> payload,
                                      const std::function<bool()>& windowOpen, const Patience& patience) {
    std::unique_lock<std::mutex> hold(lock_);
    if (Full(window)) {
        const auto deadline = std::chrono::steady_clock::now() + patience();
        if (!room_.wait_until(hold, deadline, [&] { return !Full(window); })) return Putting{};
    }
    if (!windowOpen()) return Putting{};
    Waiting& waiting = waiting_[window];
    waiting.payloads.push_back(std::move(payload));
    if (waiting.key != 0) return Putting{waiting.key, false};
    waiting.key = NextKey();
    return Putting{waiting.key, true};
}

EventOutbox::Batch EventOutbox::Take(uint32_t key, const void* window) {
    Batch batch;
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = waiting_.find(window);
    if (key == 0 || found == waiting_.end() || found->second.key != key) return batch;
    batch.swap(found->second.payloads);
    waiting_.erase(found);
    room_.notify_all();
    return batch;
}

void EventOutbox::Withdraw(uint32_t key, const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = waiting_.find(window);
    if (key == 0 || found == waiting_.end() || found->second.key != key) return;
    waiting_.erase(found);
    room_.notify_all();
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
    waiting_.erase(window);
    for (auto queue = deferred_.begin(); queue != deferred_.end();) {
        auto& parcels = queue->second;
        for (auto parcel = parcels.begin(); parcel != parcels.end();)
            parcel = parcel->window == window ? parcels.erase(parcel) : std::next(parcel);
        queue = parcels.empty() ? deferred_.erase(queue) : std::next(queue);
    }
    room_.notify_all();
}

void EventOutbox::DropAll() {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.clear();
    deferred_.clear();
    room_.notify_all();
}

}  // namespace OrvexWebAPI
