#pragma once
// What page script holds for one of the host's native objects (a control,
// the host object), as a browser puts its own element object in front of a
// control: the object's dispatch, each call into it framed for the run's
// script errors (ScriptErrors), since native code may run script and drop or
// pass on its exceptions.
#include <windows.h>
#include <oaidl.h>
#include <wrl/client.h>

#include "ScriptErrors.h"

class PageObject : public IDispatch {
public:
    // `errors` outlives the object: the engine and the controls let go of it
    // before the run ends.
    PageObject(Microsoft::WRL::ComPtr<IDispatch> target, ScriptErrors& errors);
    virtual ~PageObject() = default;

    IUnknown* InterfaceFor(REFIID riid);

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    Microsoft::WRL::ComPtr<IDispatch> target_;
    ScriptErrors& errors_;
};

// The page object in front of `target`.
Microsoft::WRL::ComPtr<IDispatch> MakePageObject(Microsoft::WRL::ComPtr<IDispatch> target, ScriptErrors& errors);
