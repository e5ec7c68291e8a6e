#pragma once
// One delivery at a time on a page's thread, for agent and display events
// alike: an event taken while a delivery runs on its thread (a page's
// function that runs the message loop, a modal dialog) is held back, and
// delivered when that delivery has ended, after those of either kind held
// back before it. No function runs inside another, and none is lost.
#include <windows.h>

#include <memory>

#include "events/DeliveryState.h"
#include "events/EventPayload.h"

namespace OrvexWebAPI {

// The deliveries themselves (AgentEventHook.cpp, DisplayEventHook.cpp):
// the function of the control of window is called, if it still should be.
void DeliverAgentEvent(HWND window, const EventPayload& payload) noexcept;
void DeliverDisplayEvent(HWND window) noexcept;

namespace DeliveryTurns {

// A delivery runs on this thread: what it takes now is held back.
inline bool Busy() { return DeliveryBusy::OnThisThread(); }
// Held back for this thread; dropped when memory is exhausted.
void HoldBack(HWND window, std::unique_ptr<EventPayload> payload) noexcept;
void HoldBack(HWND window) noexcept;
// What is held back for this thread, earliest first, until none is left.
void DeliverHeldBack() noexcept;

// Runs deliver() as this thread's delivery, then what came meanwhile.
template <class Deliver>
void Run(Deliver&& deliver) noexcept {
    const DeliveryBusy::Scope busy;
    deliver();
    DeliverHeldBack();
}

}  // namespace DeliveryTurns

}  // namespace OrvexWebAPI
