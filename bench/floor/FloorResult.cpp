/*
 * Implements late-bound access to a single read-only number: a caller turns the name into an id
 * with GetIDsOfNames, then reads the value with Invoke. No type information is offered.
 */
#include "FloorResult.h"

#include <cwchar>

#include "framework/ReferenceCount.h"

namespace {

constexpr DISPID kRetCode = 1;

}  // namespace

IUnknown* FloorResult::InterfaceFor(REFIID riid) {
    return riid == IID_IUnknown || riid == IID_IDispatch ? static_cast<IDispatch*>(this) : nullptr;
}

STDMETHODIMP FloorResult::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP FloorResult::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP FloorResult::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (ids == nullptr || (count > 0 && names == nullptr)) return E_POINTER;
    HRESULT outcome = S_OK;
    for (UINT i = 0; i < count; ++i) {
        // Only names[0] is a member name; later entries name arguments, which this property lacks.
        // Asking for "pluginRetCode" and "x" yields 1 and DISPID_UNKNOWN, with DISP_E_UNKNOWNNAME.
        const bool known = i == 0 && names[0] != nullptr && std::wcscmp(names[0], L"pluginRetCode") == 0;
        ids[i] = known ? kRetCode : DISPID_UNKNOWN;
        if (!known) outcome = DISP_E_UNKNOWNNAME;
    }
    return outcome;
}

STDMETHODIMP FloorResult::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
    // The flag is tested as a bit, since script may combine DISPATCH_METHOD with
    // DISPATCH_PROPERTYGET.
    if (id != kRetCode || (flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (result != nullptr) {
        V_VT(result) = VT_I4;
        V_I4(result) = code_;
    }
    return S_OK;
}
