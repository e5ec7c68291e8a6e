// The module's exports seen by the platform: the class object and the unload test.
#include <windows.h>

#include <mutex>

#include "control/zorPlugin.h"
#include "framework/ClassFactory.h"
#include "framework/ModuleLock.h"

using OrvexWebAPI::ClassFactory;
using OrvexWebAPI::CzorPlugin;

namespace {

// The cached class object. Its own reference does not lock the module; it is
// released when the module unloads.
struct ClassObjectSlot {
    std::mutex lock;
    ClassFactory<CzorPlugin>* factory = nullptr;
    ~ClassObjectSlot() {
        if (factory) factory->Release();
    }
};

ClassObjectSlot& Slot() {
    static ClassObjectSlot slot;
    return slot;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_zorPlugin) return CLASS_E_CLASSNOTAVAILABLE;
    ClassObjectSlot& slot = Slot();
    std::lock_guard<std::mutex> guard(slot.lock);
    if (slot.factory == nullptr) {
        slot.factory = new (std::nothrow) ClassFactory<CzorPlugin>();
        if (slot.factory == nullptr) return E_OUTOFMEMORY;
    }
    return slot.factory->QueryInterface(riid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return OrvexWebAPI::ModuleLockCount() > 0 ? S_FALSE : S_OK; }
