// The floor's module: a class object for zorPlugin's class identifier, so
// that the page host creates the floor exactly as it creates the control.
#include <windows.h>
#include <wrl/client.h>

#include "FloorControl.h"
#include "FloorWindow.h"
#include "framework/ClassFactory.h"
#include "framework/ComObject.h"
#include "framework/ModuleLock.h"
#include "zorActiveX_h.h"

using Microsoft::WRL::ComPtr;

namespace {

HRESULT CreateFloor(IUnknown* outer, REFIID riid, void** object) {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return OrvexWebAPI::ComObject<FloorControl>::CreateInstance(riid, object);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // At process exit (reserved set) the class goes with the process.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) UnregisterFloorWindowClass();
    return TRUE;
}

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_zorPlugin) return CLASS_E_CLASSNOTAVAILABLE;
    ComPtr<IClassFactory> factory;
    const HRESULT hr = OrvexWebAPI::ClassFactory::Create(&CreateFloor, factory.GetAddressOf());
    if (FAILED(hr)) return hr;
    return factory->QueryInterface(riid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return OrvexWebAPI::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
