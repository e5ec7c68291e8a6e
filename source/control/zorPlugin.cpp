#include "control/zorPlugin.h"

#include <new>

#include "control/ProductVersion.h"
#include "framework/ComObject.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

CzorPlugin::CzorPlugin() = default;
CzorPlugin::~CzorPlugin() = default;

HRESULT CzorPlugin::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return ComObject<CzorPlugin>::CreateInstance(riid, object);
}

IUnknown* CzorPlugin::InterfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IzorPlugin)
        return static_cast<IzorPlugin*>(this);
    return nullptr;
}

HRESULT CzorPlugin::FinalConstruct() { return S_OK; }

void CzorPlugin::FinalRelease() {}

STDMETHODIMP CzorPlugin::getVersion(BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = SysAllocString(kProductVersionW);
    return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace OrvexWebAPI
