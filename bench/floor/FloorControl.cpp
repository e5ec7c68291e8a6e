/*
 * Answers the page's calls with little more than argument checks around the decoder, the agent,
 * the update gate and the memory counters. Events need an order of calls: DoVerb creates the
 * window, fireEvents stores the page's function and starts the poster, and Deliver then calls that
 * function once for each number. Close undoes this and also runs from FinalRelease, so it can run
 * twice on one object.
 */
#include "FloorControl.h"

#include "FloorDecode.h"
#include "FloorEventLog.h"
#include "FloorResult.h"
#include "FloorUpdateGate.h"
#include "WorkingSetPeak.h"
#include "framework/ComObject.h"
#include "framework/EntryPointGuard.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::ComObject;
using OrvexWebAPI::GuardEntryPoint;

namespace {
constexpr LONG kUpdateOverdue = 17;
}  // namespace

IUnknown* FloorControl::InterfaceFor(REFIID riid) {
    // Both bases derive from IUnknown, so the cast picks one of them; COM identity requires the
    // same pointer for every IID_IUnknown request.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IBenchFloor)
        return static_cast<IBenchFloor*>(this);
    if (riid == IID_IOleObject) return static_cast<IOleObject*>(this);
    return nullptr;
}

STDMETHODIMP FloorControl::getVersion(BSTR* version) {
    if (version == nullptr) return E_POINTER;
    *version = SysAllocString(L"5.0.5");
    return *version != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP FloorControl::getGatedResult(VARIANT* result) {
    if (result == nullptr) return E_POINTER;
    // Emptied first, so a failed creation leaves the caller a valid VT_EMPTY variant.
    VariantInit(result);
    IDispatch* made = nullptr;
    const LONG code = FloorUpdateOverdue() ? kUpdateOverdue : 0;
    const HRESULT hr = ComObject<FloorResult>::CreateInstance(IID_IDispatch, reinterpret_cast<void**>(&made), code);
    if (FAILED(hr)) return hr;
    V_VT(result) = VT_DISPATCH;
    // The reference that CreateInstance gave passes to the caller with the variant; nothing is
    // released here.
    V_DISPATCH(result) = made;
    return S_OK;
}

STDMETHODIMP FloorControl::decode(BSTR b64, LONG* bytes) {
    if (bytes == nullptr) return E_POINTER;
    return GuardEntryPoint([&] { *bytes = static_cast<LONG>(DecodeBase64(b64).size()); });
}

STDMETHODIMP FloorControl::installPackage(BSTR b64, BSTR path, LONG* status) {
    if (status == nullptr) return E_POINTER;
    if (SysStringLen(path) == 0) return E_INVALIDARG;
    return GuardEntryPoint([&]() -> HRESULT {
        const std::vector<char> decoded = DecodeBase64(b64);
        bool agentFound = false;
        // The agent's status is held in a local, so *status changes only when writing, installing
        // and removing have all succeeded.
        TavStatus installed = 0;
        const bool done = WriteNewFileAndRemove(path, decoded, [&] {
            agentFound = agent_.Install("bench-floor", path, installed);
            return agentFound;
        });
        if (!agentFound) return E_UNEXPECTED;
        if (!done) return HRESULT_FROM_WIN32(GetLastError());
        *status = installed;
        return S_OK;
    });
}

STDMETHODIMP FloorControl::fireEvents(LONG count, VARIANT* callback) {
    if (callback == nullptr || V_VT(callback) != VT_DISPATCH || V_DISPATCH(callback) == nullptr) return E_INVALIDARG;
    // There is no handle until DoVerb has activated the control in place, and the poster needs one
    // to post to.
    if (window_.Handle() == nullptr) return E_UNEXPECTED;
    return GuardEntryPoint([&] {
        poster_.Stop();
        callback_ = V_DISPATCH(callback);
        poster_.Start(window_.Handle(), kFloorEventMessage, count);
    });
}

void FloorControl::Deliver(long number) {
    // The page's function may call Close or fireEvents, which replace callback_; this second
    // reference keeps the function alive until Invoke returns.
    const ComPtr<IDispatch> callback = callback_;
    if (!callback) return;
    VARIANT argument;
    V_VT(&argument) = VT_I4;
    V_I4(&argument) = number;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    LogEventLine(kDeliveryEntered);
    // The result is ignored, so a page function that fails does not end the series. The argument
    // is a plain VT_I4 and needs no clearing afterwards.
    callback->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    LogEventLine(kDeliveryLeft);
}

STDMETHODIMP FloorControl::resetPeakWorkingSet(double* bytes) {
    if (bytes == nullptr) return E_POINTER;
    return ResetPeakWorkingSet(*bytes) ? S_OK : E_FAIL;
}

STDMETHODIMP FloorControl::peakWorkingSet(double* bytes) {
    if (bytes == nullptr) return E_POINTER;
    return PeakWorkingSet(*bytes) ? S_OK : E_FAIL;
}

STDMETHODIMP FloorControl::SetClientSite(IOleClientSite* site) {
    site_ = site;
    return S_OK;
}

STDMETHODIMP FloorControl::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) return E_POINTER;
    *site = site_.Get();
    // Get() adds no reference, and the caller will release the one it receives.
    if (*site != nullptr) (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP FloorControl::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT place) {
    if (verb != OLEIVERB_INPLACEACTIVATE) return OLEOBJ_S_INVALIDVERB;
    if (parent == nullptr || place == nullptr) return E_INVALIDARG;
    return window_.Create(parent, *place, this) ? S_OK : E_FAIL;
}

// Also drops the page's function, which may hold the control itself.
STDMETHODIMP FloorControl::Close(DWORD) {
    // The posting thread is joined before its target window is destroyed.
    poster_.Stop();
    window_.Destroy();
    callback_.Reset();
    return S_OK;
}
