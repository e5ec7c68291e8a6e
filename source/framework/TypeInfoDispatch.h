#pragma once
// IDispatch of a dual interface through type information, by default that in
// this module's own type library: names matched without regard to case,
// arguments coerced by the platform, unknown identifiers refused by it.
#include <windows.h>
#include <oaidl.h>

#include "framework/EntryPointGuard.h"
#include "framework/MemberNameTable.h"

namespace OrvexWebAPI {

// The module's type information for an interface or class, loaded once per
// process (no registration needed). Null when it cannot be loaded; throws
// std::bad_alloc when it cannot be kept.
ITypeInfo* ModuleTypeInfo(REFGUID guid);
// The member names of that type information, built on first need once per
// process; null when there is no type information.
const MemberNameTable* ModuleMemberNames(REFGUID guid);

// Where a dispatch finds its type information: TypeInfo(guid) answers it,
// MemberNames(guid) the names found without the platform; each null when
// there is none, and each may throw.
struct ModuleTypeInfoSource {
    static ITypeInfo* TypeInfo(REFGUID guid) { return ModuleTypeInfo(guid); }
    static const MemberNameTable* MemberNames(REFGUID guid) { return ModuleMemberNames(guid); }
};

template <class Interface, const IID* InterfaceId, class Source = ModuleTypeInfoSource>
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
        return WithTypeInfo([info](ITypeInfo* type) {
            type->AddRef();
            *info = type;
            return S_OK;
        });
    }
    // Script looks up a method's name before each call; a lone member name is
    // found in the table, anything else (parameter names, unknown names) is
    // the platform's, so that its errors and identifiers stay its own.
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return GuardEntryPoint([&]() -> HRESULT {
            if (count == 1 && names != nullptr && ids != nullptr) {
                const MemberNameTable* table = Source::MemberNames(*InterfaceId);
                if (table != nullptr && table->Find(names[0], ids)) return S_OK;
            }
            ITypeInfo* type = Source::TypeInfo(*InterfaceId);
            return type != nullptr ? type->GetIDsOfNames(names, count, ids) : TYPE_E_CANTLOADLIBRARY;
        });
    }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override {
        if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
        return WithTypeInfo([&](ITypeInfo* type) {
            return type->Invoke(static_cast<Interface*>(this), id, flags, params, result, exception, argumentError);
        });
    }

private:
    template <class Use>
    static HRESULT WithTypeInfo(Use&& use) noexcept {
        return GuardEntryPoint([&]() -> HRESULT {
            ITypeInfo* type = Source::TypeInfo(*InterfaceId);
            return type != nullptr ? use(type) : TYPE_E_CANTLOADLIBRARY;
        });
    }
};

}  // namespace OrvexWebAPI
