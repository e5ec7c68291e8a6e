#pragma once
// The display hooks (mouse, get-message and call-window-procedure): one set
// per process, installed for every thread of the desktop with this module's
// instance, so that pointer presses and posted display events reach the
// control on its page's thread.
//
// The rule between controls: a control that shows a protected image installs
// the set (an installed set is removed and installed anew) and from then on
// holds it; the set is removed when the last control holding it is released.
// Making a control touches no hook, and releasing a control that holds none
// removes none. So no control pulls the hooks from under another that still
// shows an image, and no hook outlives the last control that needed it (the
// module cannot be unloaded while a hook of its code is installed). The
// handles are none exactly while no control holds the set.
//
// Controls of several pages install and release on their own threads; the
// set and its holders are guarded by one lock.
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

// Installs the set for holder, in the order mouse, get-message,
// call-window-procedure; a hook that cannot be installed keeps a none handle
// and is not reported. Throws std::bad_alloc before touching any hook when
// the holder cannot be recorded.
void Install(const void* holder, const DisplayHookProcedures& procedures);
// Holder lets go; the last one to do so removes every installed hook.
void Release(const void* holder);
DisplayHookHandles Handles();

}  // namespace DisplayHooks

}  // namespace OrvexWebAPI
