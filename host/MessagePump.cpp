/*
 * Alternates between emptying the thread's queue and sleeping until a message or the deadline
 * comes, checking for an exit request after each message.
 */
#include "MessagePump.h"

#include <windows.h>

void PumpMessages(unsigned long ms, const RunStatus& status) {
    const ULONGLONG deadline = GetTickCount64() + ms;
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
            // A queue that never runs dry must not hold the page forever.
            if (status.ExitRequested() || GetTickCount64() > deadline) return;
        }
        const ULONGLONG now = GetTickCount64();
        if (status.ExitRequested() || now >= deadline) return;
        // `now` is below `deadline` here, so the difference is above 0. MWMO_INPUTAVAILABLE also
        // wakes the wait for input that was seen earlier but is still queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
