/*
 * Gives the control a child window whose procedure hands kFloorEventMessage to its owner and
 * leaves other messages to DefWindowProcW. The window's user data holds the owner as a plain
 * pointer without a reference, set after creation and cleared before destruction. The window class
 * is registered on first use and shared by the module's windows.
 */
#include "FloorWindow.h"

#include <wrl/client.h>

#include "FloorControl.h"
#include "framework/ModuleLock.h"

using Microsoft::WRL::ComPtr;

namespace {

constexpr wchar_t kClassName[] = L"ZorBenchFloorWindow";
ATOM windowClass = 0;

LRESULT CALLBACK FloorWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kFloorEventMessage) return DefWindowProcW(window, message, wParam, lParam);
    auto* owner = reinterpret_cast<FloorControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Null until Create has stored the owner and again once Destroy has cleared it; the event is
    // then dropped.
    if (owner == nullptr) return 0;
    // The page's function may release the control while it runs.
    const ComPtr<IBenchFloor> keep(owner);
    owner->Deliver(static_cast<long>(wParam));
    return 0;
}

bool RegisterClassOnce() {
    if (windowClass != 0) return true;
    WNDCLASSW description{};
    description.lpfnWndProc = FloorWindowProc;
    description.hInstance = OrvexWebAPI::ModuleInstance();
    description.lpszClassName = kClassName;
    windowClass = RegisterClassW(&description);
    return windowClass != 0;
}

}  // namespace

bool FloorWindow::Create(HWND parent, const RECT& place, FloorControl* owner) {
    // Activating again replaces the earlier window instead of leaving it behind without a handle.
    Destroy();
    if (!RegisterClassOnce()) return false;
    window_ =
        CreateWindowExW(0, kClassName, L"", WS_CHILD | WS_VISIBLE, place.left, place.top, place.right - place.left,
                        place.bottom - place.top, parent, nullptr, OrvexWebAPI::ModuleInstance(), nullptr);
    if (window_ == nullptr) return false;
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return true;
}

void FloorWindow::Destroy() {
    if (window_ == nullptr) return;
    // Cleared first, so that an event handled while the window is being destroyed finds no owner.
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = nullptr;
}

void UnregisterFloorWindowClass() {
    if (windowClass == 0) return;
    UnregisterClassW(kClassName, OrvexWebAPI::ModuleInstance());
    windowClass = 0;
}
