/*
 * Lets the control call a page function as it would call a script function. Invoke accepts a call
 * of the default member, Send turns the arguments into a JSON array, and the shared channel writes
 * it together with the function's handle. The control gets a success code and null even when an
 * argument could not be converted, because that failure is reported to the page instead.
 */
#include "CallbackFunction.h"

#include <new>
#include <utility>

#include "HostComObject.h"
#include "VariantJson.h"

IUnknown* CallbackFunction::InterfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
}

STDMETHODIMP CallbackFunction::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_POINTER;
    *count = 0;
    return S_OK;
}

STDMETHODIMP CallbackFunction::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info != nullptr) *info = nullptr;
    return DISP_E_BADINDEX;
}

STDMETHODIMP CallbackFunction::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
    if (ids == nullptr) return E_POINTER;
    // The object has no named members, so each requested name is marked unknown.
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

// Only a call runs the function: a conversion that reads the object's value
// (a function passed where a text is declared) sends nothing.
STDMETHODIMP CallbackFunction::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO*, UINT*) {
    if (id != DISPID_VALUE || (flags & DISPATCH_METHOD) == 0) return DISP_E_MEMBERNOTFOUND;
    if (params == nullptr || (params->cArgs > 0 && params->rgvarg == nullptr)) return E_INVALIDARG;
    try {
        Send(*params);
    } catch (const std::bad_alloc&) {
        // A COM caller cannot take a C++ exception, so running out of memory becomes an HRESULT.
        return E_OUTOFMEMORY;
    }
    if (result != nullptr) {
        VariantInit(result);
        V_VT(result) = VT_NULL;
    }
    return S_OK;
}

void CallbackFunction::Send(const DISPPARAMS& params) {
    nlohmann::json args = nlohmann::json::array();
    try {
        // The control passes its arguments last first, so walking down restores their order: with
        // three, indexes 2, 1, 0 are read. Testing i before subtracting keeps the unsigned index
        // from wrapping below zero.
        for (UINT i = params.cArgs; i > 0; --i) args.push_back(JsonOf(params.rgvarg[i - 1]));
    } catch (const UnsendableValue& value) {
        // One argument without a JSON form drops the whole call, and the page gets the reason in
        // its place.
        channel_->SendFailure(handle_, value.what);
        return;
    }
    channel_->Send(handle_, args);
}

Microsoft::WRL::ComPtr<IDispatch> MakeCallbackFunction(std::shared_ptr<CallbackChannel> channel, std::string handle) {
    return MakeHostObject<CallbackFunction>(std::move(channel), std::move(handle));
}
