#pragma once
// What the display simulator offers beyond the library's own entry points:
// an export for tests, looked up with GetProcAddress.

#include "display/DisplayLibrary.h"

// Fires count event records at the callback of the last MEKRegisterEvents,
// from a thread of the simulator, each intervalMs after the one before:
// byte 0 holds flags, the word at offset 12 status and the word at offset 16
// the window given at registration. kMekOk; 1 when no callback is
// registered; 2 when no thread can be started. While events are under way
// the thread holds a reference on the library.
using SIM_FireDisplayEventsFn = MekStatus(MEK_API*)(uint32_t status, uint32_t flags, uint32_t count,
                                                    uint32_t intervalMs);
