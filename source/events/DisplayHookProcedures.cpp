#include "events/DisplayHookProcedures.h"

#include "events/CallbackSlotCall.h"
#include "events/DisplayEvents.h"
#include "events/DisplayHooks.h"
#include "events/WindowRegistry.h"

namespace OrvexWebAPI {

namespace {

LRESULT PassOn(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

// A peek that leaves the message queued sees it again when it is removed:
// the event is delivered once, at the removal.
void DeliverDisplayEvent(HWND window) noexcept {
    try {
        const ControlRef control = WindowRegistry::ControlOfWindow(window);
        if (!control) return;
        JSObject event;
        event.Property("callback") = JSObject(0);
        CallSlot(control->DisplayEventsCallback(), event);
    } catch (...) {
        // Memory exhausted: this event is dropped.
    }
}

// The repaint of a protected image for messages of the control's window or
// its parent; not built yet, it comes with the protected images.
void ApplyRepaintRule(const ControlRef&) {}

void RepaintForWindow(HWND window) noexcept {
    if (window == nullptr) return;
    ApplyRepaintRule(WindowRegistry::ControlOfWindowOrParent(window));
}

}  // namespace

// Pointer presses on a protected image; not built yet, it comes with the
// protected images.
LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM mouse) { return PassOn(code, message, mouse); }

LRESULT CALLBACK GetMessageHookProc(int code, WPARAM removal, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code != HC_ACTION || message == nullptr) return PassOn(code, removal, lParam);
    if (message->message == kDisplayEventMessage) {
        if (removal == PM_REMOVE) DeliverDisplayEvent(message->hwnd);
    } else {
        RepaintForWindow(message->hwnd);
    }
    return PassOn(code, removal, lParam);
}

LRESULT CALLBACK CallWndHookProc(int code, WPARAM fromThisThread, LPARAM lParam) {
    const CWPSTRUCT* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && call != nullptr) RepaintForWindow(call->hwnd);
    return PassOn(code, fromThisThread, lParam);
}

void InstallDisplayHooks(const void* holder) {
    DisplayHooks::Install(holder, DisplayHookProcedures{MouseHookProc, GetMessageHookProc, CallWndHookProc});
}

}  // namespace OrvexWebAPI
