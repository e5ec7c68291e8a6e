#pragma once
// The least a result object can be: one property, "pluginRetCode", read by
// name through IDispatch.
#include <windows.h>
#include <oaidl.h>

class FloorResult : public IDispatch {
public:
    explicit FloorResult(LONG code) : code_(code) {}
    virtual ~FloorResult() = default;

    IUnknown* InterfaceFor(REFIID riid);
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}

    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) override;

private:
    const LONG code_;
};
