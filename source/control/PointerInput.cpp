// Pointer presses on a protected image: the mouse hook hands each left-button
// press and release on the control's window here, on the window's thread; the
// page's functions get the point in client coordinates and hand it to the
// library with mekMouseDown and mekMouseUp.
#include "control/ButtonPhase.h"
#include "control/MethodFrame.h"
#include "control/zorPlugin.h"
#include "events/CallbackSlotCall.h"

namespace OrvexWebAPI {

namespace {

// Inside the image's width and height from the window's origin. A negative
// coordinate is outside: the library would be handed it as a large one.
bool InsideImage(const POINT& point, int32_t width, int32_t height) {
    const auto inside = [](LONG value, int32_t extent) { return value == 0 || (value > 0 && value < extent); };
    return inside(point.x, width) && inside(point.y, height);
}

JSObject PointerEvent(const POINT& point) {
    JSObject event;
    event.Property("XCode") = JSObject(static_cast<int32_t>(point.x));
    event.Property("YCode") = JSObject(static_cast<int32_t>(point.y));
    return event;
}

}  // namespace

// Every press is delivered, also one whose release the window never saw (let
// go over another window): waiting for that release would drop every press
// after it.
void CzorPlugin::DeliverPress(PointerButton button, POINT screenPoint) {
    if (display_window_ == nullptr || image_shown_ == 0) return;
    POINT point = screenPoint;
    if (!ScreenToClient(display_window_, &point)) return;
    if (!InsideImage(point, pointer_input_.imageWidth, pointer_input_.imageHeight)) return;
    if (button == PointerButton::Press) {
        if (!mouse_down_callback_) return;
        SetButtonPhase(ButtonPhase::Down);
        return CallSlot(mouse_down_callback_, PointerEvent(point));
    }
    if (CurrentButtonPhase() != ButtonPhase::Down) return;
    ++pointer_input_.buttonUpCount;
    if (!mouse_up_callback_) return;
    SetButtonPhase(ButtonPhase::Up);
    CallSlot(mouse_up_callback_, PointerEvent(point));
}

STDMETHODIMP CzorPlugin::mekMouseDown(BSTR Dimensions, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        const ArgText point(Dimensions);
        if (point.present()) display_->MouseDown(display_state_.session, display_state_.imageId, point.get(), out);
    });
}

STDMETHODIMP CzorPlugin::mekMouseUp(BSTR Dimensions, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& out) {
        const ArgText point(Dimensions);
        if (point.present()) display_->MouseUp(display_state_.session, display_state_.imageId, point.get(), out);
    });
}

STDMETHODIMP CzorPlugin::mekGetButtonUpCount(VARIANT* result) {
    return RunResultMethod(
        result, [&](JSObject& out) { out.Property("ButtonUpCount") = JSObject(pointer_input_.buttonUpCount); });
}

}  // namespace OrvexWebAPI
