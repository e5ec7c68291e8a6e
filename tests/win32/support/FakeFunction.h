#pragma once
// A stand-in for a script function: counts its references, records how it was
// invoked and answers with a preset value and result code. Lives on the
// test's stack; its last Release does not destroy it.
#include <windows.h>
#include <oaidl.h>

#include <string>
#include <vector>

#include "framework/Owners.h"

namespace ZorTest {

class FakeFunction : public IDispatch {
public:
    FakeFunction();

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++references_); }
    STDMETHODIMP_(ULONG) Release() override { return static_cast<ULONG>(--references_); }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override;
    STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    STDMETHODIMP Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argumentError) override;

    // Owned by the test: 1 while nothing else holds the fake.
    LONG references() const { return references_; }

    OrvexWebAPI::UniqueVariant answer;
    HRESULT answer_code = S_OK;

    struct Call {
        DISPID id = 0;
        bool riid_null = false;
        WORD flags = 0;
        UINT named = 0;
        bool has_result = false;
        bool has_exception = false;
        bool has_argument_error = false;
        std::vector<VARTYPE> types;       // argument array order
        std::vector<std::wstring> texts;  // each argument changed to text
    };
    std::vector<Call> calls;

private:
    LONG references_ = 1;
};

}  // namespace ZorTest
