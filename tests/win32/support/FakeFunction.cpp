/*
 * Plays a script function for a test: Invoke notes the call's flags, pointers and arguments in
 * calls, then hands back answer and answer_code as the test set them. QueryInterface offers only
 * IUnknown and IDispatch.
 */
#include "support/FakeFunction.h"

namespace ZorTest {

FakeFunction::FakeFunction() = default;

STDMETHODIMP FakeFunction::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP FakeFunction::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

STDMETHODIMP FakeFunction::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                  EXCEPINFO* exception, UINT* argumentError) {
    Call call;
    call.id = id;
    call.riid_null = riid == IID_NULL;
    call.flags = flags;
    call.has_result = result != nullptr;
    call.has_exception = exception != nullptr;
    call.has_argument_error = argumentError != nullptr;
    if (params != nullptr) {
        call.named = params->cNamedArgs;
        // COM passes arguments last first, so types[0] is the last one the caller wrote.
        for (UINT i = 0; i < params->cArgs; ++i) {
            call.types.push_back(params->rgvarg[i].vt);
            OrvexWebAPI::UniqueVariant text;
            // Converts into a variant of its own, leaving the caller's argument unchanged.
            if (SUCCEEDED(VariantChangeType(text.get(), &params->rgvarg[i], 0, VT_BSTR)))
                call.texts.emplace_back(text->bstrVal, SysStringLen(text->bstrVal));
            else
                call.texts.emplace_back(L"<no text>");
        }
    }
    calls.push_back(call);
    if (result != nullptr) {
        // VariantCopy clears its target first, so an uninitialised result must be made empty
        // before it.
        VariantInit(result);
        VariantCopy(result, answer.get());
    }
    return answer_code;
}

}  // namespace ZorTest
