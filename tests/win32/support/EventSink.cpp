/*
 * Records the calls made to a fake event function and pumps messages while a test waits for them.
 * Invoke reads the event object's properties through ReadProperty, stores them in events and then
 * runs onEvent, so a nested call is recorded after the one it interrupts. PumpUntil and PumpFor
 * dispatch this thread's messages, which lets calls that arrive as messages run.
 */
#include "support/EventSink.h"

#include "framework/Owners.h"
#include "script/Base64.h"
#include "support/DispatchProperty.h"

namespace ZorTest {

using OrvexWebAPI::UniqueVariant;

namespace {

long NumberOf(IDispatch* object, const wchar_t* name) {
    UniqueVariant value;
    // Changes the variant in place, so a number held as text reads too; a missing or unconvertible
    // property gives -1.
    if (FAILED(ReadProperty(object, name, value)) || FAILED(VariantChangeType(value.get(), value.get(), 0, VT_I4)))
        return -1;
    return value->lVal;
}

std::wstring TextProperty(IDispatch* object, const wchar_t* name) {
    UniqueVariant value;
    if (FAILED(ReadProperty(object, name, value))) return L"<missing>";
    return TextOf(*value.get());
}

EventSink::Event Read(IDispatch* object) {
    EventSink::Event event;
    event.thread = GetCurrentThreadId();
    event.appName = TextProperty(object, L"appName");
    event.dataSrc = NumberOf(object, L"dataSrc");
    event.callback = NumberOf(object, L"callback");
    event.xCode = NumberOf(object, L"XCode");
    event.yCode = NumberOf(object, L"YCode");
    const std::wstring text = TextProperty(object, L"b64Data");
    // Base64 text is ASCII, so cutting each wide character to a char loses nothing.
    const std::string narrow(text.begin(), text.end());
    event.data = OrvexWebAPI::DecodeBase64(narrow.data(), narrow.size());
    return event;
}

}  // namespace

STDMETHODIMP EventSink::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP EventSink::GetTypeInfoCount(UINT* count) {
    if (count == nullptr) return E_INVALIDARG;
    *count = 0;
    return S_OK;
}

STDMETHODIMP EventSink::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT*) {
    if (result != nullptr) VariantInit(result);
    if (params == nullptr || params->cArgs != 1 || params->rgvarg[0].vt != VT_DISPATCH) return DISP_E_BADPARAMCOUNT;
    ++depth_;
    // If onEvent pumps and a second call comes in, depth_ is 2 and deepest keeps it.
    if (depth_ > deepest) deepest = depth_;
    events.push_back(Read(params->rgvarg[0].pdispVal));
    if (onEvent) onEvent(events.back());
    --depth_;
    return S_OK;
}

// Takes no reference, so the caller must not clear the variant.
VARIANT EventSink::AsArgument() {
    VARIANT argument;
    V_VT(&argument) = VT_DISPATCH;
    V_DISPATCH(&argument) = this;
    return argument;
}

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (!done()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Checked before the deadline, so work finished by the last dispatch still counts.
        if (done()) return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(deadline - now), QS_ALLINPUT, 0);
    }
    return true;
}

void PumpFor(DWORD ms) {
    PumpUntil([] { return false; }, ms);
}

}  // namespace ZorTest
