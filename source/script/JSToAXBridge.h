#pragma once
// A JSObject tree shown to script as a read-only dispatch object: script can
// read properties, array elements and "length"; it cannot write, call or
// enumerate. Private to the value bridge; a host in the process may list the
// members (ValueMembers.h).
#include <windows.h>
#include <oaidl.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ModuleLock.h"
#include "script/JSObject.h"
#include "script/ValueMembers.h"

namespace OrvexWebAPI {

class JSToAXBridge : public IDispatch, public IValueMembers {
public:
    // The new object holds one reference, which the maker hands on.
    // Throws std::invalid_argument for a Function. The first shows a copy,
    // the second takes the value over.
    static JSToAXBridge* Create(const JSObject& value);
    static JSToAXBridge* Create(JSObject&& value);

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

    STDMETHODIMP DescribeMembers(VARIANT_BOOL* isArray, SAFEARRAY** names) override;

private:
    using Tree = std::shared_ptr<JSObject>;

    static JSToAXBridge* OverTree(Tree root);
    JSToAXBridge(Tree root, const JSObject* node);
    virtual ~JSToAXBridge() = default;

    // DISPID_UNKNOWN for a name the value lacks or that cannot be read or kept.
    DISPID IdOf(const wchar_t* name) noexcept;
    VARIANT Read(const std::string& name);
    VARIANT Hand(const JSObject& member);
    JSObject& OwnNode();

    ModuleHold module_;
    // Apartment-threaded: only the page's thread touches the count.
    LONG references_ = 1;
    // The tree is shared with the bridges handed out for the values nested in
    // it, and nobody changes it while it is shared; node_ is the value this
    // bridge shows, inside *root_.
    Tree root_;
    const JSObject* node_;
    // names_[id - 1] is the name of id, the key of its entry in ids_; 0 is
    // never handed out.
    std::unordered_map<std::string, DISPID> ids_;
    std::vector<const std::string*> names_;
};

}  // namespace OrvexWebAPI
