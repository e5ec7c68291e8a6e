#include "DisplayWindow.h"

#include "HostError.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"zorbridgeDisplay";
// Room for the pads pages draw (a 200 x 180 pad 10 pixels in) and more.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
// A caption, for the origin to be read on the window itself. Wine hands a
// framed window to the window manager and, hiding it, waits two seconds for
// one to answer; under a bare Xvfb that is the price of each hide.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOPMOST;

// The control's window lives in this one: only the page, by closing its
// session, takes the window away, never the user.
LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE) return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

// The window's outer rectangle, centred on the primary screen.
RECT CentredFrame() {
    RECT frame{0, 0, kClientWidth, kClientHeight};
    AdjustWindowRectEx(&frame, kStyle, FALSE, kExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    const int left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    return RECT{left, top, left + width, top + height};
}

}  // namespace

DisplayWindow::DisplayWindow() {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    RegisterTopLevelClass(instance, kClassName, WindowProc);
    const RECT frame = CentredFrame();
    window_ = CreateWindowExW(kExStyle, kClassName, L"zorbridge", kStyle, frame.left, frame.top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr) throw HostFailure(L"cannot create the host window", GetLastError());
}

DisplayWindow::~DisplayWindow() { DestroyWindow(window_); }

void DisplayWindow::NameOrigin(const std::wstring& origin) {
    const std::wstring title = L"Secure input for " + origin;
    SetWindowTextW(window_, title.c_str());
}

void DisplayWindow::Apply(DisplayWindowChange change) {
    if (change == DisplayWindowChange::Show) Show();
    if (change == DisplayWindowChange::Hide) Hide();
}

// Without activation: the page keeps the keyboard; a press on the pad is
// all the window needs.
void DisplayWindow::Show() {
    SetWindowPos(window_, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void DisplayWindow::Hide() {
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
}
