/*
 * Forwards the dispatch calls to `target_` unchanged and brackets Invoke, the one that runs a
 * member, with CallStarted and CallEnded on the shared ScriptErrors. Type information and name
 * lookups go through without that frame.
 */
#include "PageObject.h"

#include <new>
#include <utility>

#include "HostComObject.h"

using Microsoft::WRL::ComPtr;

PageObject::PageObject(ComPtr<IDispatch> target, ScriptErrors& errors) : target_(std::move(target)), errors_(errors) {}

// Only what script uses: the page object has an identity of its own.
IUnknown* PageObject::InterfaceFor(REFIID riid) {
    // Asking for another interface of the target gives null, so script cannot get past this object
    // to the target that way.
    if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    return nullptr;
}

STDMETHODIMP PageObject::GetTypeInfoCount(UINT* count) { return target_->GetTypeInfoCount(count); }

STDMETHODIMP PageObject::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
    return target_->GetTypeInfo(index, locale, info);
}

STDMETHODIMP PageObject::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) {
    return target_->GetIDsOfNames(riid, names, count, locale, ids);
}

STDMETHODIMP PageObject::Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                                EXCEPINFO* exception, UINT* argumentError) {
    try {
        errors_.CallStarted();
    } catch (const std::bad_alloc&) {
        // The frame was not opened, so the target is not called and CallEnded is left out.
        return E_OUTOFMEMORY;
    }
    const HRESULT hr = target_->Invoke(id, riid, locale, flags, params, result, exception, argumentError);
    // Reached on success and failure alike, so that the frame opened above is closed; a nested
    // call closes its own frame first.
    errors_.CallEnded(hr);
    return hr;
}

ComPtr<IDispatch> MakePageObject(ComPtr<IDispatch> target, ScriptErrors& errors) {
    return MakeHostObject<PageObject>(std::move(target), errors);
}
