/*
 * Fills in a window class with the arrow cursor and the standard window background and registers
 * it. If the name is already taken, the earlier registration stays in force, including its window
 * procedure.
 */
#include "WindowClass.h"

#include "HostError.h"

void RegisterTopLevelClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour is passed as its index plus one, so that index 0 differs from a null brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = className;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        throw HostFailure(L"cannot register the host window class", GetLastError());
}
