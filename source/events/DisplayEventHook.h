#pragma once
// The get-message hook that takes display events on a page's thread: one per
// thread, installed for that thread alone by the first control there that
// opens a display session, so that the events the library signals from the
// session's establishment on reach the page, with or without an image (the
// display hooks come up only with an image, DisplayHooks.h). Held by the
// controls of the thread whose sessions are open; removed when the last of
// them lets go, so that no hook of this module's code outlives them.
//
// Guarded by one lock, held while a hook is installed or removed and never
// across a call into script or a library.
#include <windows.h>

namespace OrvexWebAPI {

namespace DisplayEventHook {

// holder holds the calling thread's hook, installed if it has none; false
// when it cannot be installed (the events are then not delivered). Throws
// std::bad_alloc before touching any hook.
bool Hold(const void* holder);
// holder lets go, on whichever thread; the last holder of a hook removes it.
void Release(const void* holder);

}  // namespace DisplayEventHook

}  // namespace OrvexWebAPI
