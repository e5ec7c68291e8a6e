#pragma once
// What the hooks may ask of a control: to take a pointer press seen on its
// window and to hand an event to the page's function of its kind. The
// window registry hands a control out only as this, counted through its
// IUnknown, so that a function that lets go of the control's last other
// reference cannot end it under the hook.
#include <windows.h>
#include <unknwn.h>

#include "script/JSObject.h"

namespace OrvexWebAPI {

class EventTarget : public IUnknown {
public:
    enum class PointerButton { Press, Release };

    // A left-button press or release the mouse hook saw on the control's
    // window, at a screen point. May run the page's functions.
    virtual void DeliverPress(PointerButton button, POINT screenPoint) = 0;
    // The page's display-events or agent-events function, if any, is called
    // with event; nothing of the call comes back. Never throw.
    virtual void DeliverDisplayEvent(const JSObject& event) noexcept = 0;
    virtual void DeliverAgentEvent(const JSObject& event) noexcept = 0;

protected:
    ~EventTarget() = default;
};

}  // namespace OrvexWebAPI
