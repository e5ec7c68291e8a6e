#include "DisplayWindow.h"

#include "HostError.h"
#include "WindowClass.h"

namespace {

constexpr wchar_t kClassName[] = L"zorbridgeDisplay";
// Room for the pads pages draw (a 200 x 180 pad 10 pixels in) and more.
constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
// A caption, for the origin to be read on the window itself, with the system
// menu's close button. Wine hands a framed window to the window manager and,
// hiding it, waits two seconds for one to answer; under a bare Xvfb that is
// the price of each hide.
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = WS_EX_TOPMOST;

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
    RegisterTopLevelClass(instance, kClassName, DisplayWindow::WindowProc);
    const RECT frame = CentredFrame();
    window_ = CreateWindowExW(kExStyle, kClassName, L"zorbridge", kStyle, frame.left, frame.top,
                              frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance, nullptr);
    if (window_ == nullptr) throw HostFailure(L"cannot create the host window", GetLastError());
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// The control's window lives in this one: the window is never destroyed by
// a close (DefWindowProc's answer to WM_CLOSE), only handed on.
LRESULT CALLBACK DisplayWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CLOSE) return DefWindowProcW(window, message, wParam, lParam);
    auto* self = reinterpret_cast<DisplayWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr) self->UserClosed();
    return 0;
}

// No exception may leave a window procedure; a close that cannot be handed
// on (no memory for it) is as if it never came, and the user may close again.
void DisplayWindow::UserClosed() noexcept {
    if (!onUserClose_) return;
    try {
        onUserClose_();
    } catch (...) {
    }
}

DisplayWindow::~DisplayWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
}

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
