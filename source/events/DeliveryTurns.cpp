#include "events/DeliveryTurns.h"

#include "events/AgentEventState.h"
#include "events/DisplayEvents.h"
#include "events/PendingDisplayEvents.h"

namespace OrvexWebAPI {

namespace DeliveryTurns {

namespace {

// Both kinds count their held-back events in one order per thread.
thread_local uint64_t last_arrival = 0;

HWND WindowOf(const void* window) { return static_cast<HWND>(const_cast<void*>(window)); }

}  // namespace

void HoldBack(HWND window, std::unique_ptr<EventPayload> payload) noexcept {
    try {
        AgentEventState::Outbox().Defer(GetCurrentThreadId(),
                                        EventOutbox::Parcel{window, std::move(payload), ++last_arrival});
    } catch (...) {
        // Memory exhausted: this event is dropped.
    }
}

void HoldBack(HWND window) noexcept {
    try {
        DisplayEventsPending().Defer(GetCurrentThreadId(), window, ++last_arrival);
    } catch (...) {
        // Memory exhausted: this event is dropped.
    }
}

// A session or route that ended meanwhile on another thread may take the
// earliest away between the look and the take: the next one is then taken.
void DeliverHeldBack() noexcept {
    const DWORD thread = GetCurrentThreadId();
    EventOutbox& agent = AgentEventState::Outbox();
    PendingDisplayEvents& display = DisplayEventsPending();
    for (;;) {
        const auto agentArrival = agent.EarliestDeferred(thread);
        const auto displayArrival = display.EarliestDeferred(thread);
        if (!agentArrival && !displayArrival) return;
        if (displayArrival && (!agentArrival || *displayArrival < *agentArrival)) {
            const void* window = display.TakeDeferred(thread);
            if (window != nullptr) DeliverDisplayEvent(WindowOf(window));
            continue;
        }
        const EventOutbox::Parcel next = agent.TakeDeferred(thread);
        if (next.payload) DeliverAgentEvent(WindowOf(next.window), *next.payload);
    }
}

}  // namespace DeliveryTurns

}  // namespace OrvexWebAPI
