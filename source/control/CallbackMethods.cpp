// Scriptable methods that fill the display callback slots, and letting go of
// every slot when the container is done with the control.
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

namespace {

// A slot takes only a script object; it can be replaced but not emptied.
VARIANT_BOOL FillSlot(CzorPlugin::CallbackSlot& slot, const VARIANT* callback) noexcept {
    if (callback == nullptr || callback->vt != VT_DISPATCH) return VARIANT_FALSE;
    try {
        slot = std::make_shared<AXJSConverter::AXFuncBridge>(callback->pdispVal);
        return VARIANT_TRUE;
    } catch (...) {
        return VARIANT_FALSE;
    }
}

HRESULT AnswerSlot(CzorPlugin::CallbackSlot& slot, const VARIANT* callback, VARIANT_BOOL* result) noexcept {
    const VARIANT_BOOL filled = FillSlot(slot, callback);
    if (result != nullptr) *result = filled;
    return S_OK;
}

}  // namespace

STDMETHODIMP CzorPlugin::setMouseUpCallback(VARIANT* MouseUpCallback, VARIANT_BOOL* result) {
    return AnswerSlot(mouse_up_callback_, MouseUpCallback, result);
}

STDMETHODIMP CzorPlugin::setMouseDownCallback(VARIANT* MouseDownCallback, VARIANT_BOOL* result) {
    return AnswerSlot(mouse_down_callback_, MouseDownCallback, result);
}

STDMETHODIMP CzorPlugin::setDisplayEventsCallback(VARIANT* EventCallback, VARIANT_BOOL* result) {
    return AnswerSlot(display_events_callback_, EventCallback, result);
}

// The slots are emptied before their functions go: releasing one may end
// objects whose teardown reaches this control again.
void CzorPlugin::ReleaseScriptObjects() {
    CallbackSlot released[] = {std::move(mouse_up_callback_), std::move(mouse_down_callback_),
                               std::move(display_events_callback_), std::move(agent_events_callback_)};
    for (CallbackSlot& slot : released) slot.reset();
}

}  // namespace OrvexWebAPI
