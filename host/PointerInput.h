#pragma once
// Presses as a user makes them: the left button pressed and let go at a
// point of a window, injected into the system's input (SendInput), so that
// they pass through mouse hooks and reach the window under the point.
#include <windows.h>

// Moves the pointer to the window's client point and clicks there.
// HostError when the point cannot be reached or the input is refused.
void ClickAt(HWND window, POINT clientPoint);
