#pragma once
// A JSObject tree shown to script as a read-only dispatch object: script can
// read properties, array elements and "length"; it cannot write, call or
// enumerate. Private to the value bridge.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "script/JSObject.h"

namespace OrvexWebAPI {

class JSToAXBridge : public IDispatch {
public:
    // The new object holds one reference, which the maker hands on.
    // Throws std::invalid_argument for a Function.
    static JSToAXBridge* Create(const JSObject& value);

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

private:
    explicit JSToAXBridge(const JSObject& value);
    virtual ~JSToAXBridge() = default;

    // Apartment-threaded: only the page's thread touches the count.
    LONG references_ = 1;
    JSObject value_;
    // Position is the dispatch identifier; 0 is never handed out.
    std::vector<std::string> names_;
};

}  // namespace OrvexWebAPI
