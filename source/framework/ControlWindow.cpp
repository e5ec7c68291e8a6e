// The control's own window: a child of the site's window whose messages reach
// the control's handlers; everything else is the platform's default.
#include "framework/ControlBase.h"
#include "framework/ModuleLock.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

HRESULT ControlBase::CreateControlWindow(HWND parent, const RECT& position) {
    position_ = position;
    const HWND made = CreateWindowExW(0, ControlWindowClassUse::Name(), L"",
                                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, position.left,
                                      position.top, position.right - position.left, position.bottom - position.top,
                                      parent, nullptr, ModuleInstance(), this);
    if (made == nullptr) {
        const DWORD error = GetLastError();
        return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
    }
    return S_OK;
}

void ControlBase::DestroyControlWindow() {
    const HWND window = window_;
    if (window == nullptr) return;
    DestroyWindow(window);
    // Not destroyed (another thread's window): it must not reach us later.
    if (window_ != nullptr) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        window_ = nullptr;
    }
}

LRESULT CALLBACK ControlBase::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* made = static_cast<ControlBase*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made));
        made->window_ = window;
    }
    auto* control = reinterpret_cast<ControlBase*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (control == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        control->window_ = nullptr;
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return control->HandleMessage(message, wParam, lParam);
}

LRESULT ControlBase::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // No exception may travel through the platform's message dispatch.
    try {
        switch (message) {
            case WM_CREATE: OnWindowCreated(); return 0;
            case WM_MOVE: OnWindowMoved(); return 0;
            case WM_SIZE: OnWindowSized(); return 0;
            case WM_SETFOCUS:
                TellSiteAboutFocus(TRUE);
                OnFocusGained();
                return 0;
            case WM_KILLFOCUS: TellSiteAboutFocus(FALSE); return 0;
            case WM_PAINT: Paint(); return 0;
            default: return DefWindowProcW(window_, message, wParam, lParam);
        }
    } catch (...) {
        // A window whose control could not take it in is not made.
        return message == WM_CREATE ? -1 : 0;
    }
}

void ControlBase::Paint() {
    // Ends the paint on every way out, or the window keeps asking.
    struct PaintScope {
        explicit PaintScope(HWND painted) : window(painted), context(BeginPaint(painted, &paint)) {}
        ~PaintScope() { EndPaint(window, &paint); }
        HWND window;
        PAINTSTRUCT paint;
        HDC context;
    } scope(window_);
    if (scope.context == nullptr) return;
    RECT area;
    GetClientRect(window_, &area);
    OnDraw(scope.context, area);
}

void ControlBase::TellSiteAboutFocus(BOOL focus) {
    ComPtr<IOleControlSite> site;
    if (in_place_active_ && client_site_ && SUCCEEDED(client_site_.As(&site))) site->OnFocus(focus);
}

}  // namespace OrvexWebAPI
