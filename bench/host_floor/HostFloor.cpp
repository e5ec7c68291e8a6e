// The floor of a page's host start: the echo host's answers, given first the
// work any host of the control must do before the control can be created.
// The control is apartment-threaded and always windowed, so its host is a
// windowing process whose thread enters a single-threaded apartment and
// owns a window for the control's window to live in.
#include <windows.h>
#include <imm.h>
#include <ole2.h>

#include <cstdio>

#include "OleSession.h"

// The echo host's own loop, built from its source unchanged (bench/host_floor/CMakeLists.txt).
int EchoMain();

namespace {

constexpr wchar_t kClassName[] = L"zorHostFloor";

class HiddenWindow {
public:
    HiddenWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kClassName;
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kClassName, L"floor", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    }
    HiddenWindow(const HiddenWindow&) = delete;
    HiddenWindow& operator=(const HiddenWindow&) = delete;
    ~HiddenWindow() {
        if (window_ != nullptr) DestroyWindow(window_);
    }
    explicit operator bool() const { return window_ != nullptr; }

private:
    HWND window_ = nullptr;
};

}  // namespace

int main() {
    try {
        const OleSession apartment;
        // No input method, as the host has none: its windows take no text.
        ImmDisableIME(GetCurrentThreadId());
        const HiddenWindow window;
        if (!window) {
            std::fputs("host_floor: no window\n", stderr);
            return 2;
        }
        return EchoMain();
    } catch (const HostError&) {
        std::fputs("host_floor: no apartment\n", stderr);
        return 2;
    }
}
