#pragma once
// The floor control's in-place window: posted events reach the control
// through it on the page's thread, as the control's own events do.
#include <windows.h>

class FloorControl;

// The message a floor event is posted as; wParam is its number.
constexpr UINT kFloorEventMessage = WM_APP + 1;

class FloorWindow {
public:
    FloorWindow() = default;
    FloorWindow(const FloorWindow&) = delete;
    FloorWindow& operator=(const FloorWindow&) = delete;
    ~FloorWindow() { Destroy(); }

    // A child of `parent` at `place` whose events go to `owner`; false when
    // the window cannot be made.
    bool Create(HWND parent, const RECT& place, FloorControl* owner);
    void Destroy();
    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};

// The window class goes with the module: its procedure is this module's code.
void UnregisterFloorWindowClass();
