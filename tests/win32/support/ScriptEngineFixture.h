#pragma once
// A real JScript engine inside a test: expressions evaluate to the VARIANTs
// that script hands to the control (objects and functions arrive as dispatch).
#include <windows.h>
#include <activscp.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Owners.h"

namespace ZorTest {

// Records what the engine reports; lives as long as the engine it is given to.
class RecordingScriptSite : public IActiveScriptSite {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 1; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetItemInfo(LPCOLESTR, DWORD, IUnknown**, ITypeInfo**) override { return TYPE_E_ELEMENTNOTFOUND; }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

    const std::vector<std::wstring>& errors() const { return errors_; }

private:
    std::vector<std::wstring> errors_;
};

class ScriptEngineFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The value of one JScript expression; fails the test when it cannot be had.
    void Evaluate(const wchar_t* expression, OrvexWebAPI::UniqueVariant& value);
    // The dispatch of an expression that yields an object or a function.
    Microsoft::WRL::ComPtr<IDispatch> EvaluateObject(const wchar_t* expression);

    RecordingScriptSite site_;

private:
    bool com_ready_ = false;
    Microsoft::WRL::ComPtr<IActiveScript> engine_;
    Microsoft::WRL::ComPtr<IActiveScriptParse32> parser_;
};

}  // namespace ZorTest
