#include "HostWindow.h"

#include "HostError.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"zorhostPage";
constexpr int kWidth = 1010;
constexpr int kHeight = 300;

}  // namespace

HostWindow::HostWindow(const std::wstring& title, bool show) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterTopLevelClass(instance, kClassName, DefWindowProcW);
    // A popup, shown without activation: Wine hands framed or activated
    // windows to the window manager and, when hiding them, waits two seconds
    // for one to answer; Xvfb has none.
    window_ = CreateWindowExW(0, kClassName, title.c_str(), WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 0, 0, kWidth,
                              kHeight, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr) throw HostFailure(L"cannot create the host window", GetLastError());
    if (show) {
        ShowWindow(window_, SW_SHOWNOACTIVATE);
        UpdateWindow(window_);
    }
}

HostWindow::~HostWindow() { DestroyWindow(window_); }
