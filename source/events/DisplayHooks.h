#pragma once
// The display hooks (mouse, get-message and call-window-procedure): one set
// per page thread, installed with this module's instance for that thread
// alone, so that pointer presses and posted display events reach the
// control on its page's thread. A hook installed for every thread of the
// desktop would run in every windowed program, also inside another process's
// copy of this module, and its owner thread's end would take it away from the
// controls of the other page threads.
//
// The rule between controls of one thread: a control that shows a protected
// image installs its thread's set (an installed set is removed and installed
// anew) and from then on holds it; the set is removed when the last control
// holding it lets go. Making a control touches no hook, and releasing a
// control that holds none removes none. So no control pulls the hooks from
// under another that still shows an image, and no hook outlives the last
// control that needed it (the module cannot be unloaded while a hook of its
// code is installed). A thread's handles are none exactly while no control
// holds its set.
//
// Controls of several pages install and release on their own threads; the
// sets and their holders are guarded by one lock, held while a set is
// installed or removed and never across a call into script or a library.
#include <windows.h>

namespace OrvexWebAPI {

struct DisplayHookProcedures {
    HOOKPROC mouse;
    HOOKPROC getMessage;
    HOOKPROC callWindow;
};

struct DisplayHookHandles {
    HHOOK mouse;
    HHOOK getMessage;
    HHOOK callWindow;
};

namespace DisplayHooks {

// Installs the calling thread's set for holder, in the order mouse,
// get-message, call-window-procedure; a hook that cannot be installed keeps a
// none handle and is not reported. Throws std::bad_alloc before touching any
// hook when the holder cannot be recorded.
void Install(const void* holder, const DisplayHookProcedures& procedures);
// Holder lets go; the last holder of a set removes every hook of it.
void Release(const void* holder);
// The set of the calling thread, or of the thread given.
DisplayHookHandles Handles();
DisplayHookHandles Handles(DWORD thread);

}  // namespace DisplayHooks

}  // namespace OrvexWebAPI
