#pragma once
// Agent event payloads between the agent's threads and the page's thread.
// Payloads for a window wait here in the order they came, in batches: the
// first payload of a batch has a message posted to the window carrying the
// batch's key, those that follow join it, and the page's thread takes the
// whole batch with the message. So a burst of events costs one post and one
// retrieval, not one per event. A batch is sealed when a display event is
// posted behind its message, so that an agent event that comes later is
// retrieved later too, in a batch of its own. A message the platform
// discards (its window destroyed, its thread gone, no hook left to see it)
// strands nothing that cannot be dropped later; a key is taken once only; and
// a message forged by another program brings at most what waits already, in
// order, a little early.
//
// A window's backlog is bounded: an agent's thread that finds it full waits,
// for a time it is allowed, until the page's thread takes it.
//
// Payloads taken while a delivery already runs on the same thread wait here,
// in arrival order, until that delivery has finished.
//
// Used from the agent's threads and every page thread: one lock, held for the
// table operation only (and given up while a thread waits for room).

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "events/EventPayload.h"

namespace OrvexWebAPI {

class EventOutbox {
public:
    // A payload and the window its message goes to.
    struct Parcel {
        const void* window = nullptr;
        std::unique_ptr<EventPayload> payload;
        // Held back: its place among the events of either kind held back on its thread.
        uint64_t arrival = 0;
    };
    // What a put asks of its caller: to post a message carrying key, or
    // nothing (a message under way takes the payload along). Key 0: not kept.
    struct Putting {
        uint32_t key = 0;
        bool post = false;
    };
    using Batch = std::vector<std::unique_ptr<EventPayload>>;
    // How long the caller may wait for room in a full backlog; asked only then.
    using Patience = std::function<std::chrono::steady_clock::duration()>;

    // The platform's own bound on the messages a thread's queue holds.
    static constexpr size_t kDefaultBacklog = 10000;

    explicit EventOutbox(size_t backlog = kDefaultBacklog) : backlog_(backlog) {}

    // Keeps the payload for window when windowOpen() holds, asked under the
    // lock: a window closes before its payloads are dropped, so none is kept
    // for it after the drop. A full backlog is waited on for what patience()
    // allows; still full, or the window closed, the payload is freed and the
    // key is 0. Throws std::bad_alloc, the payload then freed.
    Putting Put(const void* window, std::unique_ptr<EventPayload> payload, const std::function<bool()>& windowOpen,
                const Patience& patience);
    // The batch of key, and every batch of the window before it, in the order
    // they came; once per key, and only for the window it was given for.
    // Throws std::bad_alloc, nothing then taken.
    Batch Take(uint32_t key, const void* window);
    // The message of key could not be posted: what it would have taken is freed.
    void Withdraw(uint32_t key, const void* window);
    // Another message was posted behind every batch under way: payloads that
    // come from now on go into batches of their own.
    void SealAll();

    // Held back for thread until its delivery in progress ends. Throws
    // std::bad_alloc, the payload then freed.
    void Defer(uint32_t thread, Parcel parcel);
    // The arrival of the earliest payload held back for thread.
    std::optional<uint64_t> EarliestDeferred(uint32_t thread);
    // The earliest payload held back for thread; an empty parcel when none.
    Parcel TakeDeferred(uint32_t thread);

    // Frees what waits for window: its messages are gone with it.
    void DropWindow(const void* window);
    void DropAll();

private:
    // A batch and the key of its message.
    struct Pending {
        uint32_t key = 0;
        Batch payloads;
        bool sealed = false;
    };
    // What waits for one window, earliest batch first.
    struct Waiting {
        std::deque<Pending> batches;
        size_t count = 0;
    };

    // Caller holds the lock.
    bool Full(const void* window) const;
    // The batch of key, with the window's earlier ones before it when asked:
    // a message overtaken by a later batch's (its post still under way when
    // the later one went), or a forged key, brings nothing out of order.
    // Throws std::bad_alloc, nothing then taken.
    Batch TakeOut(const void* window, uint32_t key, bool withEarlier);
    uint32_t NextKey();

    const size_t backlog_;
    std::mutex lock_;
    std::condition_variable room_;
    uint32_t last_key_ = 0;
    std::map<const void*, Waiting> waiting_;
    std::map<uint32_t, std::deque<Parcel>> deferred_;
};

}  // namespace OrvexWebAPI
