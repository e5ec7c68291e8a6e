/*
 * Builds a map from method names to what a call needs, out of the control's type information: Of
 * walks the functions, leaves out those a page cannot call, and records the dispatch id and
 * parameter types of the rest. Two small owners give back the descriptions that ITypeInfo lends,
 * also when a later step throws. They keep a plain pointer to it, so it must outlive them; in Of
 * it is declared first and therefore released last.
 */
#include "MethodTable.h"

#include <wrl/client.h>

#include "HostError.h"
#include "Utf16Text.h"
#include "framework/Owners.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueBstr;

namespace {

class TypeAttributes {
public:
    explicit TypeAttributes(ITypeInfo* info) : info_(info) {
        const HRESULT hr = info_->GetTypeAttr(&attributes_);
        // A constructor that throws gets no destructor call, so nothing is released that was never
        // handed out.
        if (FAILED(hr))
            throw HostFailure(L"cannot read the control's type information", static_cast<unsigned long>(hr));
    }
    TypeAttributes(const TypeAttributes&) = delete;
    TypeAttributes& operator=(const TypeAttributes&) = delete;
    ~TypeAttributes() { info_->ReleaseTypeAttr(attributes_); }
    const TYPEATTR* operator->() const { return attributes_; }

private:
    ITypeInfo* info_;
    TYPEATTR* attributes_ = nullptr;
};

class FunctionDescription {
public:
    FunctionDescription(ITypeInfo* info, UINT index) : info_(info) {
        const HRESULT hr = info_->GetFuncDesc(index, &description_);
        if (FAILED(hr)) throw HostFailure(L"cannot read a method of the control", static_cast<unsigned long>(hr));
    }
    FunctionDescription(const FunctionDescription&) = delete;
    FunctionDescription& operator=(const FunctionDescription&) = delete;
    ~FunctionDescription() { info_->ReleaseFuncDesc(description_); }
    const FUNCDESC* operator->() const { return description_; }
    const FUNCDESC& operator*() const { return *description_; }

private:
    ITypeInfo* info_;
    FUNCDESC* description_ = nullptr;
};

// Parameters declared as BSTR, VARIANT* and [out, retval] VARIANT* give {VT_BSTR, VT_VARIANT}: the
// page does not pass the return value, and a pointer is recorded as taking any value.
std::vector<VARTYPE> InParameterTypes(const FUNCDESC& function) {
    std::vector<VARTYPE> types;
    for (SHORT i = 0; i < function.cParams; ++i) {
        const ELEMDESC& parameter = function.lprgelemdescParam[i];
        if ((parameter.paramdesc.wParamFlags & PARAMFLAG_FRETVAL) != 0) continue;
        const VARTYPE type = parameter.tdesc.vt;
        types.push_back(type == VT_PTR || type == VT_VARIANT ? VARTYPE(VT_VARIANT) : type);
    }
    return types;
}

std::string NameOf(ITypeInfo* info, MEMBERID id) {
    UniqueBstr name;
    UINT count = 0;
    // With room for one name, GetNames gives the function's own and not those of its parameters.
    if (FAILED(info->GetNames(id, name.put(), 1, &count)) || count == 0 || !name) return std::string();
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(name.get()), SysStringLen(name.get()));
}

}  // namespace

MethodTable MethodTable::Of(IDispatch* control) {
    ComPtr<ITypeInfo> info;
    const HRESULT hr = control->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info);
    if (FAILED(hr) || !info) throw HostFailure(L"the control has no type information", static_cast<unsigned long>(hr));
    MethodTable table;
    const TypeAttributes attributes(info.Get());
    for (UINT i = 0; i < attributes->cFuncs; ++i) {
        const FunctionDescription function(info.Get(), i);
        // Property getters and setters are left out too, as they are not invoked as methods.
        if ((function->wFuncFlags & FUNCFLAG_FRESTRICTED) != 0 || function->invkind != INVOKE_FUNC) continue;
        const std::string name = NameOf(info.Get(), function->memid);
        if (name.empty()) continue;
        std::vector<VARTYPE> types = InParameterTypes(*function);
        const UINT count = static_cast<UINT>(types.size());
        // Should a name come up twice, the later function replaces the earlier.
        table.methods_[name] = MethodInfo{function->memid, count, std::move(types)};
    }
    return table;
}

// The pointer leads into the map, so it must not be used after the table is gone.
const MethodInfo* MethodTable::Find(const std::string& name) const {
    const auto found = methods_.find(name);
    return found == methods_.end() ? nullptr : &found->second;
}
