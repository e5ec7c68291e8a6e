#pragma once
// The display hooks' procedures and the step that installs them for a control
// that puts a protected image up (DisplayHooks.h holds the rule between
// controls).
#include <windows.h>

namespace OrvexWebAPI {

LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM mouse);
LRESULT CALLBACK GetMessageHookProc(int code, WPARAM removal, LPARAM message);
LRESULT CALLBACK CallWndHookProc(int code, WPARAM fromThisThread, LPARAM message);

// The display hooks, anew, held by holder (the control).
void InstallDisplayHooks(const void* holder);

}  // namespace OrvexWebAPI
