#pragma once
// The top-level window that stands for the browser's page: the parent of
// every control's window.
#include <windows.h>

#include <string>

class HostWindow {
public:
    HostWindow(const std::wstring& title, bool show);
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow();

    HWND Handle() const { return window_; }

private:
    HWND window_ = nullptr;
};
