// EventMessageHook: the get-message hook that takes an agent event's payload
// when the page's thread retrieves its message, and calls the agent-events
// function of the control the event is routed to.
//
// One message brings every payload that waited for the window, delivered in
// the order they came; those retrieved while a delivery already runs on the
// thread are held back (DeliveryTurns.h).
#include <windows.h>

#include "events/AgentEventState.h"
#include "events/DeliveryTurns.h"
#include "events/WindowRegistry.h"
#include "platform/DebugLog.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {

constexpr char kTag[] = "pTAV:EventTemplate";

// Still routed to this control: a route removed or given to another control
// after the event was posted takes the event with it.
bool StillRoutedTo(const EventPayload& payload, const EventTarget* control) {
    if (payload.route == 0) return AgentEventState::OwnerOfApp(payload.AppName()) == control;
    const auto route = AgentEventState::InstanceRoute(payload.route);
    return route && route->owner == control;
}

JSObject EventObject(const EventPayload& payload) {
    JSObject event;
    event.Property("appName") = JSObject(payload.ScriptName());
    event.Property("dataSrc") = JSObject(static_cast<int32_t>(payload.Source()));
    event.Property("b64Data") = JSObject(EncodeBase64(payload.Data().data(), payload.Data().size()));
    return event;
}

}  // namespace

// The control is held counted for the call: its function may let go of the
// last reference to it.
void DeliverAgentEvent(HWND window, const EventPayload& payload) noexcept {
    try {
        const ControlRef control = WindowRegistry::ControlOfWindow(window);
        if (!control || !StillRoutedTo(payload, control.get())) return;
        control->DeliverAgentEvent(EventObject(payload));
    } catch (...) {
        // Memory exhausted: this event is dropped.
    }
}

namespace {

void HoldBackAll(HWND window, EventOutbox::Batch& batch) noexcept {
    for (auto& payload : batch) DeliveryTurns::HoldBack(window, std::move(payload));
}

// Each payload is freed once delivered: a function that runs long holds no
// more than those still to come.
void DeliverAll(HWND window, EventOutbox::Batch& batch) noexcept {
    DeliveryTurns::Run([&] {
        for (auto& payload : batch) {
            DebugLog(true, kTag, "%s\n", "PostMessage Enter");
            DeliverAgentEvent(window, *payload);
            payload.reset();
            DebugLog(true, kTag, "%s\n", "PostMessage Exit");
        }
    });
}

}  // namespace

LRESULT CALLBACK EventMessageHook(int code, WPARAM removal, LPARAM lParam) {
    MSG* message = reinterpret_cast<MSG*>(lParam);
    if (code != HC_ACTION || message == nullptr || message->message != AgentEventState::kAgentEventMessage ||
        removal != PM_REMOVE)
        return CallNextHookEx(nullptr, code, removal, lParam);
    EventOutbox::Batch batch;
    try {
        batch = AgentEventState::Outbox().Take(static_cast<uint32_t>(message->wParam), message->hwnd);
    } catch (...) {
        // Memory exhausted: nothing comes with this message; what waits goes
        // with a later one, or with the window.
    }
    if (batch.empty()) return CallNextHookEx(nullptr, code, removal, lParam);
    if (DeliveryTurns::Busy())
        HoldBackAll(message->hwnd, batch);
    else
        DeliverAll(message->hwnd, batch);
    return 0;
}

}  // namespace OrvexWebAPI
