#include "script/JSToAXBridge.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "framework/ReferenceCount.h"
#include "script/AXJSConverter.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

JSToAXBridge* JSToAXBridge::Create(const JSObject& value) {
    if (value.Kind() == JSObject::Function) throw std::invalid_argument("JSObject function not bridgeable");
    return new JSToAXBridge(value);
}

JSToAXBridge::JSToAXBridge(const JSObject& value) : value_(value), names_(1) {}

STDMETHODIMP JSToAXBridge::QueryInterface(REFIID riid, void** object) {
    const bool known = riid == IID_IDispatch || riid == IID_IUnknown;
    return AnswerQuery(known ? static_cast<IDispatch*>(this) : nullptr, object);
}

STDMETHODIMP_(ULONG) JSToAXBridge::AddRef() { return static_cast<ULONG>(++references_); }

STDMETHODIMP_(ULONG) JSToAXBridge::Release() {
    const LONG left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

STDMETHODIMP JSToAXBridge::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

STDMETHODIMP JSToAXBridge::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

STDMETHODIMP JSToAXBridge::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (ids == nullptr || (count > 0 && names == nullptr)) return E_POINTER;
    HRESULT outcome = S_OK;
    for (UINT i = 0; i < count; ++i) {
        ids[i] = DISPID_UNKNOWN;
        try {
            const std::string name = names[i] ? WideToAnsi(names[i], wcslen(names[i])) : std::string();
            if (name.empty() || !value_.HasProperty(name)) {
                outcome = DISP_E_UNKNOWNNAME;
                continue;
            }
            auto found = std::find(names_.begin() + 1, names_.end(), name);
            if (found == names_.end()) found = names_.insert(names_.end(), name);
            ids[i] = static_cast<DISPID>(found - names_.begin());
        } catch (...) {
            outcome = DISP_E_UNKNOWNNAME;
        }
    }
    return outcome;
}

STDMETHODIMP JSToAXBridge::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*,
                                  UINT*) {
    if (id < 1 || static_cast<size_t>(id) >= names_.size() || flags != DISPATCH_PROPERTYGET)
        return DISP_E_MEMBERNOTFOUND;
    if (result == nullptr) return S_OK;
    try {
        *result = AXJSConverter::ToVariant(value_.Property(names_[static_cast<size_t>(id)]));
        return S_OK;
    } catch (...) {
        return DISP_E_MEMBERNOTFOUND;
    }
}

}  // namespace OrvexWebAPI
