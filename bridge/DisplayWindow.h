#pragma once
// The host's top-level window: the parent of the control's window, where the
// secure display draws. Hidden but while the page has a display session;
// then shown on top, titled with the page's origin, so that the user sees
// which page asks for the input, and with a close button, so that the user
// can dismiss what the page put on top of everything.
#include <windows.h>

#include <functional>
#include <string>
#include <utility>

#include "DisplayWindowPolicy.h"

class DisplayWindow {
public:
    // Hidden; HostError when no window can be made.
    DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;
    ~DisplayWindow();

    HWND Handle() const { return window_; }
    // What the user's close (the title bar's button, Alt+F4, the system
    // menu) is handed to. It runs wherever the window's messages are
    // dispatched, a method's own message loop included, so it only hands the
    // close on; the window stays as it is.
    void OnUserClose(std::function<void()> handler) { onUserClose_ = std::move(handler); }
    bool Shown() const { return IsWindowVisible(window_) != FALSE; }
    // The origin of the page it serves, named in its title.
    void NameOrigin(const std::wstring& origin);
    void Apply(DisplayWindowChange change);
    void Hide();

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Show();
    void UserClosed() noexcept;

    HWND window_ = nullptr;
    std::function<void()> onUserClose_;
};
