#pragma once
// The module's lock count: live objects and LockServer calls keep the module
// loaded. Changed from any thread, so atomic.
#include <windows.h>

namespace OrvexWebAPI {

LONG LockModule();
LONG UnlockModule();
LONG ModuleLockCount();

// Held by an object of this module that is not made through the class
// factory (a result or event object script keeps): while it lives the module
// must not be unloaded under it.
class ModuleHold {
public:
    ModuleHold() { LockModule(); }
    ~ModuleHold() { UnlockModule(); }
    ModuleHold(const ModuleHold&) = delete;
    ModuleHold& operator=(const ModuleHold&) = delete;
};

// The instance handle of the module this code is linked into (the DLL, or a
// test program that links the control directly).
HINSTANCE ModuleInstance();

}  // namespace OrvexWebAPI
