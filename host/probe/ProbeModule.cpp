// The probe's module: a class object for zorPlugin's class identifier, so the
// host creates the probe exactly as it creates the control.
#include <windows.h>
#include <unknwn.h>

#include <new>

#include "HostComObject.h"
#include "SiteProbe.h"
#include "zorActiveX_h.h"

namespace {

// A new T answering `riid`; one that lacks it goes again at once.
template <class T>
HRESULT CreateObject(REFIID riid, void** object) {
    try {
        return MakeHostObject<T>()->QueryInterface(riid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

class ProbeFactory : public IClassFactory {
public:
    virtual ~ProbeFactory() = default;
    IUnknown* InterfaceFor(REFIID riid) {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) return static_cast<IClassFactory*>(this);
        return nullptr;
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        return CreateObject<SiteProbe>(riid, object);
    }
    STDMETHODIMP LockServer(BOOL) override { return S_OK; }
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" HRESULT WINAPI DllGetClassObject(REFCLSID clsid, REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_zorPlugin) return CLASS_E_CLASSNOTAVAILABLE;
    return CreateObject<ProbeFactory>(riid, object);
}

extern "C" HRESULT WINAPI DllCanUnloadNow() { return SiteProbe::LiveObjects() > 0 ? S_FALSE : S_OK; }
