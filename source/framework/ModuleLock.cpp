/*
 * Keeps the module's lock count with interlocked operations and finds the module's own instance
 * handle.
 */
#include "framework/ModuleLock.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace OrvexWebAPI {

namespace {
volatile LONG g_moduleLocks = 0;
}

LONG LockModule() { return InterlockedIncrement(&g_moduleLocks); }
LONG UnlockModule() { return InterlockedDecrement(&g_moduleLocks); }
// Exchanging 0 for 0 changes nothing but reads the count atomically.
LONG ModuleLockCount() { return InterlockedCompareExchange(&g_moduleLocks, 0, 0); }

// The linker places this symbol at the module's load address, which is also its handle.
HINSTANCE ModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

}  // namespace OrvexWebAPI
