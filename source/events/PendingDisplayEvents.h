#pragma once
// Display events between the display library's threads and the page's
// thread. A window takes events while its session is open: each event the
// library signals gets a key, and its posted message carries the key, so a
// message is delivered only for the event it stands for, once. A message
// that carries no waiting key (another program's, or one left from a session
// that has ended) stands for none.
//
// Events taken while a delivery already runs on the same thread wait here,
// in arrival order, until that delivery has finished; they go with their
// window's session too.
//
// Used from the display library's threads and every page thread: one lock,
// held for the table operation only.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace OrvexWebAPI {

class PendingDisplayEvents {
public:
    // From now on window takes events. Throws std::bad_alloc.
    void Open(const void* window);
    // The window's session has ended: what waits for it is dropped, and it
    // takes no further event until opened again.
    void Close(const void* window);

    // The key a message to window carries for one event (never 0), or 0 when
    // the window takes no events. Throws std::bad_alloc.
    uint32_t Put(const void* window);
    // The event of key, once, and only for the window it was put for.
    bool Take(uint32_t key, const void* window);

    // An event for window held back for thread, arriving as the thread's
    // arrival-th. Throws std::bad_alloc, the event then dropped.
    void Defer(uint32_t thread, const void* window, uint64_t arrival);
    // The arrival of the earliest event held back for thread.
    std::optional<uint64_t> EarliestDeferred(uint32_t thread);
    // The window of the earliest event held back for thread, taken; null
    // when none.
    const void* TakeDeferred(uint32_t thread);

private:
    struct Deferred {
        const void* window;
        uint64_t arrival;
    };

    std::mutex lock_;
    uint32_t last_key_ = 0;
    std::set<const void*> open_;
    std::map<uint32_t, const void*> posted_;
    std::map<uint32_t, std::deque<Deferred>> deferred_;
};

}  // namespace OrvexWebAPI
