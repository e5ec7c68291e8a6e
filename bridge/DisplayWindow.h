#pragma once
// The host's top-level window: the parent of the control's window, where the
// secure display draws. Hidden but while the page has a display session;
// then shown on top, titled with the page's origin, so that the user sees
// which page asks for the input.
#include <windows.h>

#include <string>

#include "DisplayWindowPolicy.h"

class DisplayWindow {
public:
    // Hidden; HostError when no window can be made.
    DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;
    ~DisplayWindow();

    HWND Handle() const { return window_; }
    // The origin of the page it serves, named in its title.
    void NameOrigin(const std::wstring& origin);
    void Apply(DisplayWindowChange change);
    void Hide();

private:
    void Show();

    HWND window_ = nullptr;
};
