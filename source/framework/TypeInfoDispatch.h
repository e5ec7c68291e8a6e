#pragma once
// IDispatch of a dual interface through the type information in this
// module's own type library: names matched without regard to case, arguments
// coerced by the platform, unknown identifiers refused by it.
#include <windows.h>
#include <oaidl.h>

namespace OrvexWebAPI {

// The module's type information for a dual interface, loaded once per
// process (no registration needed). Null when it cannot be loaded.
ITypeInfo* ModuleTypeInfo(REFGUID guid);

template <class Interface, const IID* InterfaceId>
class TypeInfoDispatch : public Interface {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (info == nullptr) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        ITypeInfo* type = ModuleTypeInfo(*InterfaceId);
        if (type == nullptr) return TYPE_E_CANTLOADLIBRARY;
        type->AddRef();
        *info = type;
        return S_OK;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        ITypeInfo* type = ModuleTypeInfo(*InterfaceId);
        if (type == nullptr) return TYPE_E_CANTLOADLIBRARY;
        return type->GetIDsOfNames(names, count, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        ITypeInfo* type = ModuleTypeInfo(*InterfaceId);
        if (type == nullptr) return TYPE_E_CANTLOADLIBRARY;
        return type->Invoke(static_cast<Interface*>(this), id, flags, params, result, exception, argumentError);
    }
};

}  // namespace OrvexWebAPI
