#pragma once
// Registers a top-level window class of the process once (a second
// registration of the same class is no error); HostFailure otherwise.
#include <windows.h>

void RegisterTopLevelClass(HINSTANCE instance, const wchar_t* className, WNDPROC procedure);
