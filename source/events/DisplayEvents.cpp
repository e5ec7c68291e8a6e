#include "events/DisplayEvents.h"

#include <cstring>

#include "events/AgentEventState.h"
#include "events/PendingDisplayEvents.h"

namespace OrvexWebAPI {

namespace {

// The three fields read of the library's record.
constexpr size_t kStatusOffset = 12;
constexpr size_t kWindowOffset = 16;
constexpr uint8_t kEventFlags = 0x03;
constexpr uint32_t kStatusOk = 0;
constexpr uint32_t kStatusInputReady = 36;

uint32_t WordAt(const uint8_t* record, size_t offset) {
    uint32_t word;
    std::memcpy(&word, record + offset, sizeof word);
    return word;
}

// Kept before the post: the page's thread may take the message before
// PostMessageA returns. Agent events that come after it must not join a
// batch whose message is ahead of it.
void Post(HWND window) noexcept {
    uint32_t key = 0;
    try {
        key = DisplayEventsPending().Put(window);
    } catch (...) {
        // Memory exhausted: this event is dropped.
        return;
    }
    if (key == 0) return;
    if (!PostMessageA(window, kDisplayEventMessage, key, 0)) {
        DisplayEventsPending().Take(key, window);
        return;
    }
    try {
        AgentEventState::Outbox().SealAll();
    } catch (...) {
        // The lock could not be taken: later agent events may join a batch ahead of this event.
    }
}

}  // namespace

PendingDisplayEvents& DisplayEventsPending() {
    static PendingDisplayEvents pending;
    return pending;
}

uint32_t MEK_API OnDisplayEvent(const void* eventRecord) {
    if (eventRecord == nullptr) return 0;
    const auto* record = static_cast<const uint8_t*>(eventRecord);
    const uint32_t status = WordAt(record, kStatusOffset);
    if ((record[0] & kEventFlags) == 0 || (status != kStatusOk && status != kStatusInputReady)) return 0;
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(WordAt(record, kWindowOffset)));
    Post(window);
    return 1;
}

void OpenDisplayEvents(HWND window) { DisplayEventsPending().Open(window); }

void CloseDisplayEvents(HWND window) { DisplayEventsPending().Close(window); }

bool TakeDisplayEvent(HWND window, WPARAM key) {
    return DisplayEventsPending().Take(static_cast<uint32_t>(key), window);
}

}  // namespace OrvexWebAPI
