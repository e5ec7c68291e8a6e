// The module's exports seen by the platform: the process entry, the class
// object and the unload test.
#include <windows.h>

#include "module/GlobalModule.h"

using OrvexWebAPI::TheModule;

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH && TheModule().InitializationFailed()) return FALSE;
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    return TheModule().GetClassObject(clsid, riid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return TheModule().CanUnloadNow(); }
