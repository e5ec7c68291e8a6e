/*
 * Serves late-bound calls from script in two steps: GetIDsOfNames turns a name into a table
 * position through Find, and Invoke runs the entry at that position. Invoke wraps the raw
 * parameters and result, calls the member on T through its pointer, and turns what the member
 * throws into an HRESULT. The IUnknown methods are not implemented here and must come from the
 * class built on top.
 */
#pragma once
// IDispatch over a small table of named members, for the host's own script
// objects (no type library). T provides
//   static const DispatchMember<T> kMembers[];  static const size_t kMemberCount;
//   static const wchar_t kObjectName[];          (the name errors start with)
// Names match without regard to case; DISPIDs are table positions from 1.
#include <windows.h>
#include <oaidl.h>

#include <new>
#include <string>

#include "HostError.h"
#include "ScriptArgs.h"

template <class T>
struct DispatchMember {
    const wchar_t* name;
    bool property;  // read as a property; otherwise called as a method
    void (T::*run)(const ScriptArgs& args, ScriptResult& result);
};

template <class T>
class NamedDispatch : public IDispatch {
public:
    STDMETHODIMP GetTypeInfoCount(UINT* count) override {
        if (count == nullptr) return E_POINTER;
        *count = 0;
        return S_OK;
    }
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr) *info = nullptr;
        return DISP_E_BADINDEX;
    }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr) return E_POINTER;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            // Only the first name is a member; the rest would be names of arguments, which the
            // table does not have. Asking for them fails the call, although ids[0] is still filled
            // in.
            ids[i] = i == 0 ? Find(names[0]) : DISPID_UNKNOWN;
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                        UINT*) override {
        // DISPID_UNKNOWN is -1 and so is refused here too. Valid ids run from 1 to kMemberCount,
        // hence the - 1 below.
        if (id < 1 || static_cast<size_t>(id) > T::kMemberCount) return DISP_E_MEMBERNOTFOUND;
        const DispatchMember<T>& member = T::kMembers[id - 1];
        const WORD wanted = member.property ? DISPATCH_PROPERTYGET : DISPATCH_METHOD;
        // The flags are a bit mask, and a caller may set method and property get together, so one
        // matching bit is enough.
        if ((flags & wanted) == 0) return DISP_E_MEMBERNOTFOUND;
        if (params == nullptr) return E_INVALIDARG;
        // The caller's VARIANT may hold garbage on entry, so it is initialized and not cleared.
        // Discard can then clear it after a failure at whatever point.
        if (result != nullptr) VariantInit(result);
        try {
            ScriptArgs args(*params);
            ScriptResult out(result);
            (static_cast<T*>(this)->*member.run)(args, out);
            return S_OK;
        } catch (const ScriptFault& fault) {
            // A member may have set its result before it threw; the value is freed so that a
            // failed call returns none.
            Discard(result);
            // A ScriptFault keeps its text as it is, while a HostError below gets the member in
            // front, as in "host.readFile: cannot open ...".
            return Raise(exception, fault.description);
        } catch (const HostError& error) {
            Discard(result);
            return Raise(exception, std::wstring(T::kObjectName) + L"." + member.name + L": " + error.message);
        } catch (const std::bad_alloc&) {
            Discard(result);
            return E_OUTOFMEMORY;
        } catch (...) {
            Discard(result);
            return E_UNEXPECTED;
        }
    }

private:
    static DISPID Find(const wchar_t* name) {
        if (name == nullptr) return DISPID_UNKNOWN;
        for (size_t i = 0; i < T::kMemberCount; ++i)
            if (_wcsicmp(name, T::kMembers[i].name) == 0) return static_cast<DISPID>(i + 1);
        return DISPID_UNKNOWN;
    }

    static void Discard(VARIANT* result) {
        if (result != nullptr) VariantClear(result);
    }

    static HRESULT Raise(EXCEPINFO* exception, const std::wstring& description) {
        // Without an EXCEPINFO there is nowhere to put the description, and DISP_E_EXCEPTION would
        // point the caller to one.
        if (exception == nullptr) return E_FAIL;
        *exception = EXCEPINFO{};
        exception->scode = E_FAIL;
        // Both strings pass to the caller, who frees them under the rules for EXCEPINFO.
        exception->bstrSource = SysAllocString(T::kObjectName);
        exception->bstrDescription = SysAllocStringLen(description.data(), static_cast<UINT>(description.size()));
        return DISP_E_EXCEPTION;
    }
};
