#pragma once
// Agent event payloads between the agent's thread and the page's thread. A
// posted event message carries only the key of its payload; the payload stays
// here until the page's thread takes it. So a message the platform discards
// (its window destroyed, its thread gone, no hook left to see it) strands
// nothing that cannot be dropped later, a key is taken once only, and a
// message forged by another program names no memory.
//
// Payloads taken while a delivery already runs on the same thread wait here,
// in arrival order, until that delivery has finished.
//
// Used from the agent's threads and every page thread: one lock, held for the
// table operation only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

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

    // Keeps the payload for a message to window when windowOpen() holds,
    // asked under the lock: a window closes before its payloads are dropped,
    // so none is kept for it after the drop. Answers the key the message
    // carries (never 0), or 0 for a closed window, the payload then freed.
    // Throws std::bad_alloc, the payload then freed.
    uint32_t Put(const void* window, std::unique_ptr<EventPayload> payload, const std::function<bool()>& windowOpen);
    // The payload of key, once, and only for the window it was put for.
    std::unique_ptr<EventPayload> Take(uint32_t key, const void* window);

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
    std::mutex lock_;
    uint32_t last_key_ = 0;
    std::map<uint32_t, Parcel> posted_;
    std::map<uint32_t, std::deque<Parcel>> deferred_;
};

}  // namespace OrvexWebAPI
