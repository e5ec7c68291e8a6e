/*
 * Turns the client point into screen coordinates, moves the pointer there and injects a left press
 * and release, which act wherever the pointer then is.
 */
#include "PointerInput.h"

#include "HostError.h"

namespace {

INPUT Button(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    return input;
}

}  // namespace

void ClickAt(HWND window, POINT clientPoint) {
    POINT screen = clientPoint;
    if (!ClientToScreen(window, &screen) || !SetCursorPos(screen.x, screen.y))
        throw HostError{L"cannot move the pointer to the point"};
    // Both events go in one SendInput call, so that no other input can fall between the press and
    // the release.
    INPUT clicks[] = {Button(MOUSEEVENTF_LEFTDOWN), Button(MOUSEEVENTF_LEFTUP)};
    const UINT sent = SendInput(2, clicks, sizeof(INPUT));
    if (sent != 2) throw HostFailure(L"the input was refused", GetLastError());
}
