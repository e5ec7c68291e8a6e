#pragma once
// The process-wide window registry: which control owns a window, and which
// control window lives in a parent window. The hook procedures find controls
// through it.
//
// Entries are made when a control's window is created and dropped when the
// control goes. Hook procedures run on every page thread, agent callbacks on
// the agent's threads, and controls of several pages live on several threads,
// so both tables are guarded by one lock, held only for the lookup or change
// itself.
//
// A control is handed out counted, and only to the thread its window belongs
// to: that thread is the one that releases the control (it is
// apartment-threaded), so the control cannot go between the lookup and the
// reference, and the reference keeps it while a callback it runs lets go of
// every other one.
#include <windows.h>

#include <wrl/client.h>

#include "events/EventTarget.h"

namespace OrvexWebAPI {

// A counted reference to a control, or none.
class ControlRef {
public:
    ControlRef() = default;
    // Takes a reference of its own on control.
    explicit ControlRef(EventTarget* control) : reference_(control) {}

    explicit operator bool() const { return reference_ != nullptr; }
    EventTarget* operator->() const { return reference_.Get(); }
    EventTarget* get() const { return reference_.Get(); }

private:
    Microsoft::WRL::ComPtr<EventTarget> reference_;
};

namespace WindowRegistry {

// window -> control and parent -> window; an existing entry for the same
// handle is replaced. Called on the window's own thread. Throws
// std::bad_alloc when no entry can be made.
void Enter(HWND window, HWND parent, EventTarget* control);
// Drops the window's entry and every parent entry naming the window, but only
// while the window's entry is still this control's: a handle reused by
// another control's window stays with that control.
void Leave(HWND window, const EventTarget* control);

// The control of window, counted; none on any other thread than the window's.
ControlRef ControlOfWindow(HWND window);
// The control of window, or else of the control window entered for window
// as its parent; counted as ControlOfWindow.
ControlRef ControlOfWindowOrParent(HWND window);
// The control window entered for a parent window, or null.
HWND WindowOfParent(HWND parent);
// The window control is entered with, or null; control is not reached.
HWND WindowOfControl(const EventTarget* control);
// Whether some control is entered with window; no control is reached.
bool Holds(HWND window);

}  // namespace WindowRegistry

}  // namespace OrvexWebAPI
