#pragma once
// The module's lock count: live objects and LockServer calls keep the module
// loaded. Changed from any thread, so atomic.
#include <windows.h>

namespace OrvexWebAPI {

LONG LockModule();
LONG UnlockModule();
LONG ModuleLockCount();

// The instance handle of the module this code is linked into (the DLL, or a
// test program that links the control directly).
HINSTANCE ModuleInstance();

}  // namespace OrvexWebAPI
