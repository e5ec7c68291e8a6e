/*
 * Put appends payloads to per-window batches and tells its caller when a message must be posted;
 * Take, given that message's key, hands the batches over, and Withdraw undoes a failed post. Defer
 * and TakeDeferred run a separate first-in, first-out queue per thread, which the backlog limit
 * does not count. One mutex guards both tables, and whatever removes waiting batches also wakes
 * the threads waiting in Put.
 */
#include "events/EventOutbox.h"

#include <iterator>
#include <utility>

namespace OrvexWebAPI {

bool EventOutbox::Full(const void* window) const {
    const auto found = waiting_.find(window);
    return found != waiting_.end() && found->second.count >= backlog_;
}

// Keys wrap after four billion messages, never to 0; a window has few keys
// under way at a time.
uint32_t EventOutbox::NextKey() {
    if (++last_key_ == 0) ++last_key_;
    return last_key_;
}

EventOutbox::Putting EventOutbox::Put(const void* window, std::unique_ptr<EventPayload> payload,
                                      const std::function<bool()>& windowOpen, const Patience& patience) {
    std::unique_lock<std::mutex> hold(lock_);
    if (Full(window)) {
        const auto deadline = std::chrono::steady_clock::now() + patience();
        // The wait gives up the lock, so the table may change meanwhile; the window's entry is
        // looked up only afterwards.
        if (!room_.wait_until(hold, deadline, [&] { return !Full(window); })) return Putting{};
    }
    if (!windowOpen()) return Putting{};
    Waiting& waiting = waiting_[window];
    const bool joins = !waiting.batches.empty() && !waiting.batches.back().sealed;
    if (!joins) waiting.batches.emplace_back();
    Pending& batch = waiting.batches.back();
    try {
        batch.payloads.push_back(std::move(payload));
    } catch (...) {
        // Without this an empty batch with key 0 would stay last, and later payloads would join it
        // with no message ever posted.
        if (!joins) waiting.batches.pop_back();
        throw;
    }
    ++waiting.count;
    if (joins) return Putting{batch.key, false};
    // Numbered only once the payload is in, so a failed put uses up no key.
    batch.key = NextKey();
    return Putting{batch.key, true};
}

// With batches 5, 6 and 7 waiting, key 6 with earlier ones takes 5 and 6 and leaves 7; the message
// of 5 then finds nothing.
EventOutbox::Batch EventOutbox::TakeOut(const void* window, uint32_t key, bool withEarlier) {
    Batch taken;
    const auto found = waiting_.find(window);
    if (key == 0 || found == waiting_.end()) return taken;
    Waiting& waiting = found->second;
    auto batch = waiting.batches.begin();
    while (batch != waiting.batches.end() && batch->key != key) ++batch;
    if (batch == waiting.batches.end()) return taken;
    const auto first = withEarlier ? waiting.batches.begin() : batch;
    const auto end = std::next(batch);
    size_t count = 0;
    for (auto gone = first; gone != end; ++gone) count += gone->payloads.size();
    if (first == batch) {
        taken.swap(batch->payloads);
    } else {
        // Reserving is the only step here that can throw, so it comes before any payload is moved.
        taken.reserve(count);
        for (auto earlier = first; earlier != end; ++earlier)
            for (auto& payload : earlier->payloads) taken.push_back(std::move(payload));
    }
    waiting.count -= count;
    waiting.batches.erase(first, end);
    if (waiting.batches.empty()) waiting_.erase(found);
    // Wakes all, since the waiting threads may be waiting for different windows; each checks its
    // own again.
    room_.notify_all();
    return taken;
}

EventOutbox::Batch EventOutbox::Take(uint32_t key, const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    return TakeOut(window, key, true);
}

void EventOutbox::Withdraw(uint32_t key, const void* window) {
    std::lock_guard<std::mutex> hold(lock_);
    // Earlier batches stay, as their own messages are still to come.
    TakeOut(window, key, false);
}

void EventOutbox::SealAll() {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto& entry : waiting_)
        if (!entry.second.batches.empty()) entry.second.batches.back().sealed = true;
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
    // An emptied queue is removed because the lookups call front() on any queue they find.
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
    // A thread waiting on this window now finds room, and then windowOpen() decides whether its
    // payload is kept.
    room_.notify_all();
}

void EventOutbox::DropAll() {
    std::lock_guard<std::mutex> hold(lock_);
    waiting_.clear();
    deferred_.clear();
    room_.notify_all();
}

}  // namespace OrvexWebAPI
