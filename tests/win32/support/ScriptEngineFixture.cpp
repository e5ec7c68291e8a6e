/*
 * Runs JScript expressions through a COM engine created anew for each test and returns their
 * results as VARIANTs. SetUp enters a single-threaded apartment, initialises the engine and
 * attaches the site; Evaluate needs the parser obtained there, and EvaluateObject builds on
 * Evaluate. Errors the engine reports to the site collect as text in its list.
 */
#include "support/ScriptEngineFixture.h"

using Microsoft::WRL::ComPtr;

namespace ZorTest {

STDMETHODIMP RecordingScriptSite::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) {
        *object = static_cast<IActiveScriptSite*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP RecordingScriptSite::OnScriptError(IActiveScriptError* error) {
    EXCEPINFO info = {};
    std::wstring text = L"(no description)";
    if (error != nullptr && SUCCEEDED(error->GetExceptionInfo(&info))) {
        if (info.bstrDescription) text = info.bstrDescription;
        // The caller owns the three strings, so they are freed once the description is copied;
        // SysFreeString accepts null.
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrHelpFile);
    }
    errors_.push_back(text);
    return S_OK;
}

void ScriptEngineFixture::SetUp() {
    ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    com_ready_ = true;
    CLSID jscript;
    ASSERT_HRESULT_SUCCEEDED(CLSIDFromProgID(L"JScript", &jscript));
    ASSERT_HRESULT_SUCCEEDED(CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&engine_)));
    ASSERT_HRESULT_SUCCEEDED(engine_.As(&parser_));
    ASSERT_HRESULT_SUCCEEDED(parser_->InitNew());
    ASSERT_HRESULT_SUCCEEDED(engine_->SetScriptSite(&site_));
    ASSERT_HRESULT_SUCCEEDED(engine_->SetScriptState(SCRIPTSTATE_CONNECTED));
}

void ScriptEngineFixture::TearDown() {
    // The engine pointers must go before CoUninitialize. The checks matter because TearDown also
    // runs after a SetUp that stopped halfway.
    parser_.Reset();
    if (engine_) engine_->Close();
    engine_.Reset();
    if (com_ready_) CoUninitialize();
}

void ScriptEngineFixture::Evaluate(const wchar_t* expression, OrvexWebAPI::UniqueVariant& value) {
    ASSERT_TRUE(parser_) << "no script engine";
    EXCEPINFO exception = {};
    const HRESULT hr = parser_->ParseScriptText(expression, nullptr, nullptr, nullptr, 0, 0, SCRIPTTEXT_ISEXPRESSION,
                                                value.get(), &exception);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    ASSERT_HRESULT_SUCCEEDED(hr) << "evaluating " << testing::PrintToString(std::wstring(expression));
}

ComPtr<IDispatch> ScriptEngineFixture::EvaluateObject(const wchar_t* expression) {
    OrvexWebAPI::UniqueVariant value;
    Evaluate(expression, value);
    ComPtr<IDispatch> object;
    EXPECT_EQ(value->vt, VT_DISPATCH) << "evaluating " << testing::PrintToString(std::wstring(expression));
    // Assigning the raw pointer adds a reference, so the result does not depend on the VARIANT;
    // other types yield null.
    if (value->vt == VT_DISPATCH) object = value->pdispVal;
    return object;
}

}  // namespace ZorTest
