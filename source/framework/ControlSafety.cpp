// Scripting safety and class information. Both safety options are offered
// for every interface the object implements; the container may enable them.
#include "framework/ControlBase.h"
#include "framework/EntryPointGuard.h"
#include "framework/TypeInfoDispatch.h"

namespace OrvexWebAPI {

STDMETHODIMP ControlBase::GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) return E_POINTER;
    if (InterfaceFor(riid) == nullptr) {
        *supported = 0;
        *enabled = 0;
        return E_NOINTERFACE;
    }
    *supported = kSafetyOptions;
    *enabled = safety_enabled_;
    return S_OK;
}

STDMETHODIMP ControlBase::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
    if (InterfaceFor(riid) == nullptr) return E_NOINTERFACE;
    if ((mask & ~kSafetyOptions) != 0) return E_FAIL;
    safety_enabled_ = (safety_enabled_ & ~mask) | (enabled & mask);
    return S_OK;
}

STDMETHODIMP ControlBase::GetClassInfo(ITypeInfo** info) {
    if (info == nullptr) return E_POINTER;
    *info = nullptr;
    return GuardEntryPoint([&] {
        ITypeInfo* found = ModuleTypeInfo(class_id_);
        if (found == nullptr) return TYPE_E_CANTLOADLIBRARY;
        found->AddRef();
        *info = found;
        return S_OK;
    });
}

// The control has no outgoing interface.
STDMETHODIMP ControlBase::GetGUID(DWORD kind, GUID* guid) {
    if (guid == nullptr) return E_POINTER;
    *guid = GUID_NULL;
    return kind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
}

}  // namespace OrvexWebAPI
