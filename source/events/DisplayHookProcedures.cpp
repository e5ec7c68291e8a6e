#include "events/DisplayHookProcedures.h"

#include <optional>

#include "events/ButtonInDelivery.h"
#include "events/DisplayHooks.h"
#include "events/WindowRegistry.h"

namespace OrvexWebAPI {

namespace {

LRESULT PassOn(int code, WPARAM wParam, LPARAM lParam) { return CallNextHookEx(nullptr, code, wParam, lParam); }

// WM_LBUTTONDBLCLK stands for the second press of a quick pair on the
// control's window (its class takes double clicks): a repeated digit.
std::optional<EventTarget::PointerButton> LeftButtonOf(WPARAM message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK: return EventTarget::PointerButton::Press;
        case WM_LBUTTONUP: return EventTarget::PointerButton::Release;
        default: return std::nullopt;
    }
}

// Only the window itself: a press on its parent or any other window, or one
// seen on a thread that is not the window's, reaches no control.
void DeliverPointerButton(HWND window, EventTarget::PointerButton button, POINT screenPoint) noexcept {
    try {
        const ControlRef control = WindowRegistry::ControlOfWindow(window);
        if (control) control->DeliverPress(button, screenPoint);
    } catch (...) {
        // Memory exhausted: this press is dropped.
    }
}

}  // namespace

// A press retrieved again by a message loop that the page's function runs
// reaches the page once; the window gets it as the system hands it on.
LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM lParam) {
    const MOUSEHOOKSTRUCT* mouse = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
    if (code == HC_ACTION && mouse != nullptr && mouse->hwnd != nullptr) {
        const std::optional<EventTarget::PointerButton> button = LeftButtonOf(message);
        if (button) {
            const ButtonMessage seen{*button == EventTarget::PointerButton::Press, mouse->pt.x, mouse->pt.y,
                                     mouse->dwExtraInfo};
            if (!ButtonInDelivery::SeenAgain(seen)) {
                const ButtonInDelivery delivery(seen);
                DeliverPointerButton(mouse->hwnd, *button, mouse->pt);
            }
        }
    }
    return PassOn(code, message, lParam);
}

// The message hooks do not repaint the protected image: the control's window
// repaints it when it is drawn, moved, resized or focused. Repainting from
// here would call the library for every message of the window and its
// parent, mouse moves included, and again from inside its own drawing.
// Display events are taken by a hook of their own, held from the session's
// establishment on (DisplayEventHook.h).
LRESULT CALLBACK GetMessageHookProc(int code, WPARAM removal, LPARAM lParam) {
    return PassOn(code, removal, lParam);
}

LRESULT CALLBACK CallWndHookProc(int code, WPARAM fromThisThread, LPARAM lParam) {
    return PassOn(code, fromThisThread, lParam);
}

void InstallDisplayHooks(const void* holder) {
    DisplayHooks::Install(holder, DisplayHookProcedures{MouseHookProc, GetMessageHookProc, CallWndHookProc});
}

}  // namespace OrvexWebAPI
