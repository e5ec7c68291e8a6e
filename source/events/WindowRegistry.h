#pragma once
// The process-wide window registry: which control owns a window, and which
// control window lives in a parent window. The hook procedures find controls
// through it.
//
// Entries are made when a control's window is created and dropped when the
// control goes. Hook procedures run on every thread of the process and
// controls of several pages live on several threads, so both tables are
// guarded by one lock, held only for the lookup or change itself.
#include <windows.h>

namespace OrvexWebAPI {

class CzorPlugin;

namespace WindowRegistry {

// window -> control and parent -> window; an existing entry for the same
// handle is replaced. Throws std::bad_alloc when no entry can be made.
void Enter(HWND window, HWND parent, CzorPlugin* control);
// Drops the window's entry and every parent entry naming the window, but only
// while the window's entry is still this control's: a handle reused by
// another control's window stays with that control.
void Leave(HWND window, const CzorPlugin* control);

CzorPlugin* ControlOfWindow(HWND window);
// The control window entered for a parent window, or null.
HWND WindowOfParent(HWND parent);

}  // namespace WindowRegistry

}  // namespace OrvexWebAPI
