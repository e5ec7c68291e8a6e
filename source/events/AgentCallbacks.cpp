#include "events/AgentCallbacks.h"

#include <windows.h>

#include <chrono>
#include <memory>

#include "events/AgentEventState.h"
#include "events/DeliveryState.h"
#include "events/PostRetry.h"
#include "events/WindowRegistry.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {

namespace {

constexpr char kTag[] = "pTAV:EventTemplate";
// How long an agent thread waits for a delivery elsewhere to end before it
// posts anyway, and how long it tries a full queue.
constexpr DWORD kDeliveryWaitMs = 5000;
constexpr auto kFullQueueRetry = std::chrono::seconds(5);

PostOutcome PostOnce(HWND window, uint32_t key) {
    if (PostMessageA(window, AgentEventState::kAgentEventMessage, key, 0)) return PostOutcome::Posted;
    return GetLastError() == ERROR_NOT_ENOUGH_QUOTA ? PostOutcome::QueueFull : PostOutcome::Refused;
}

// The payload stays in the outbox from before the post until the page's
// thread takes it; a post that fails takes it back. The control may have let
// go of the window while this thread waited: nothing is kept for it then.
void Post(const EventTarget* owner, HWND window, std::unique_ptr<EventPayload> payload) {
    EventOutbox& outbox = AgentEventState::Outbox();
    DeliveryBusy::WaitUntilClear(kDeliveryWaitMs);
    const uint32_t key =
        outbox.Put(window, std::move(payload), [&] { return WindowRegistry::WindowOfControl(owner) == window; });
    if (key == 0) return;
    if (PostWithRetry([&] { return PostOnce(window, key); }, [] { Sleep(1); }, kFullQueueRetry)) {
        DebugLog(true, kTag, "%s\n", "CallbackEvent Exit");
        return;
    }
    outbox.Take(key, window);
}

void Route(const EventTarget* owner, std::unique_ptr<EventPayload> payload) {
    const HWND window = WindowRegistry::WindowOfControl(owner);
    if (window != nullptr) Post(owner, window, std::move(payload));
}

}  // namespace

void TAV_API CallbackEvent(const char* appName, uint32_t dataLength, const uint8_t* data, uint8_t source) noexcept {
    DebugLog(true, kTag, "%s\n", "CallbackEvent");
    if (appName == nullptr || data == nullptr || dataLength == 0) return;
    try {
        auto payload = std::make_unique<EventPayload>(appName, data, dataLength, source);
        const auto owner = AgentEventState::OwnerOfApp(payload->AppName());
        if (owner) Route(*owner, std::move(payload));
    } catch (...) {
        // Memory exhausted: the event is dropped.
    }
}

void TAV_API CallbackEvent(uint32_t, uint32_t dataLength, const uint8_t* data, uint8_t source, void* context) noexcept {
    DebugLog(true, kTag, "%s\n", "CallbackEvent");
    if (data == nullptr || dataLength == 0) return;
    try {
        const uintptr_t key = reinterpret_cast<uintptr_t>(context);
        const auto route = AgentEventState::InstanceRoute(key);
        if (!route || route->appName.empty()) return;
        auto payload = std::make_unique<EventPayload>(route->appName.c_str(), data, dataLength, source);
        payload->route = key;
        Route(static_cast<const EventTarget*>(route->owner), std::move(payload));
    } catch (...) {
        // Memory exhausted: the event is dropped.
    }
}

}  // namespace OrvexWebAPI
