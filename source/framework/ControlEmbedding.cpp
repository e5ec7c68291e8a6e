// Embedding and in-place activation: the site, the verbs, the extent, the
// advise connections and the window's life inside the site's window.
#include <utility>

#include "framework/ControlBase.h"
#include "framework/EntryPointGuard.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

// HIMETRIC counts 2540 units to the inch, so at 96 pixels per inch 1270 units become 48 pixels.
// MulDiv keeps the product in 64 bits and rounds to the nearest pixel. Without a screen context
// the density is taken as 96.
LONG HimetricToPixels(LONG himetric, int axis) {
    HDC screen = GetDC(nullptr);
    const int perInch = screen ? GetDeviceCaps(screen, axis) : 96;
    if (screen) ReleaseDC(nullptr, screen);
    return MulDiv(himetric, perInch, 2540);
}

}  // namespace

STDMETHODIMP ControlBase::SetClientSite(IOleClientSite* site) {
    client_site_ = site;
    // A null site is the container letting go, so the script objects are released here just as in
    // Close.
    return site == nullptr ? ReleaseScriptObjectsKeepingAlive() : S_OK;
}

STDMETHODIMP ControlBase::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) return E_POINTER;
    return client_site_.CopyTo(site);
}

STDMETHODIMP ControlBase::Close(DWORD) {
    // The window and the in-place site go first, so the sinks hear of the closing when the control
    // is no longer active.
    InPlaceDeactivate();
    if (advise_holder_) advise_holder_->SendOnClose();
    return ReleaseScriptObjectsKeepingAlive();
}

HRESULT ControlBase::ReleaseScriptObjectsKeepingAlive() {
    // Releasing the script objects may drop the last outside reference to this control. The extra
    // one keeps the object alive until the guarded call has returned.
    const ComPtr<IOleObject> alive(this);
    return GuardEntryPoint([this] { ReleaseScriptObjects(); });
}

// Showing, primary and both activation verbs share one path, since no separate UI-active state is
// kept. The caller's site and rectangle are ignored: InPlaceActivate asks the stored site for the
// position. Hiding leaves the control active, so a later show only has to make the window visible
// again.
STDMETHODIMP ControlBase::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
    switch (verb) {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_INPLACEACTIVATE:
        case OLEIVERB_UIACTIVATE: return InPlaceActivate();
        case OLEIVERB_HIDE:
            if (window_ != nullptr) ShowWindow(window_, SW_HIDE);
            return S_OK;
        default: return E_NOTIMPL;
    }
}

// Goes through up to three stages: agree with the site, show a window that already exists, or else
// make one where the site says. Calling it again while active skips the first stage.
HRESULT ControlBase::InPlaceActivate() {
    if (!client_site_) return E_UNEXPECTED;
    if (!in_place_active_) {
        ComPtr<IOleInPlaceSite> site;
        HRESULT hr = client_site_.As(&site);
        if (FAILED(hr)) return hr;
        if (site->CanInPlaceActivate() != S_OK) return E_FAIL;
        hr = site->OnInPlaceActivate();
        if (FAILED(hr)) return hr;
        // The state is set only after the site has agreed, so the early returns above leave
        // nothing to undo. From here an active control has a site, which InPlaceDeactivate and
        // SetExtent use without a check.
        in_place_site_ = std::move(site);
        in_place_active_ = true;
    }
    if (window_ != nullptr) {
        ShowWindow(window_, SW_SHOW);
        return S_OK;
    }
    HWND parent = nullptr;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> document;
    RECT position{};
    RECT clip{};
    OLEINPLACEFRAMEINFO frameInfo{};
    frameInfo.cb = sizeof frameInfo;
    HRESULT hr = in_place_site_->GetWindow(&parent);
    if (SUCCEEDED(hr)) hr = in_place_site_->GetWindowContext(&frame, &document, &position, &clip, &frameInfo);
    if (SUCCEEDED(hr)) hr = CreateControlWindow(parent, position);
    // The site was already told of the activation. Deactivating tells it of the end too and clears
    // the state.
    if (FAILED(hr)) InPlaceDeactivate();
    return hr;
}

STDMETHODIMP ControlBase::InPlaceDeactivate() {
    if (!in_place_active_) return S_OK;
    // Cleared before the window goes: a nested call then returns at once, and a focus loss during
    // the destruction is not reported to the site.
    in_place_active_ = false;
    DestroyControlWindow();
    // Moving the pointer out empties the member before the site is called, while the local
    // reference keeps the site alive through that call.
    const ComPtr<IOleInPlaceSite> site = std::move(in_place_site_);
    site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP ControlBase::SetObjectRects(LPCRECT position, LPCRECT) {
    if (position == nullptr) return E_POINTER;
    // Kept even without a window, because SetExtent measures its request from this position.
    position_ = *position;
    if (window_ != nullptr)
        SetWindowPos(window_, nullptr, position_.left, position_.top, position_.right - position_.left,
                     position_.bottom - position_.top, SWP_NOZORDER | SWP_NOACTIVATE);
    return S_OK;
}

STDMETHODIMP ControlBase::SetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size == nullptr) return E_POINTER;
    extent_ = *size;
    if (in_place_active_) {
        // The site decides and answers with SetObjectRects.
        RECT wanted = position_;
        // The top left corner stays and only the size changes: with left at 10, a width of 2540 at
        // 96 pixels per inch asks for right at 106.
        wanted.right = wanted.left + HimetricToPixels(extent_.cx, LOGPIXELSX);
        wanted.bottom = wanted.top + HimetricToPixels(extent_.cy, LOGPIXELSY);
        in_place_site_->OnPosRectChange(&wanted);
    }
    return S_OK;
}

STDMETHODIMP ControlBase::GetExtent(DWORD aspect, SIZEL* size) {
    if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    if (size == nullptr) return E_POINTER;
    *size = extent_;
    return S_OK;
}

// Made on first use. It stays null when the creation fails, which the callers answer with
// E_OUTOFMEMORY, and the next call tries again.
IOleAdviseHolder* ControlBase::AdviseHolder() {
    if (!advise_holder_) CreateOleAdviseHolder(&advise_holder_);
    return advise_holder_.Get();
}

STDMETHODIMP ControlBase::Advise(IAdviseSink* sink, DWORD* connection) {
    IOleAdviseHolder* holder = AdviseHolder();
    return holder ? holder->Advise(sink, connection) : E_OUTOFMEMORY;
}

STDMETHODIMP ControlBase::Unadvise(DWORD connection) {
    IOleAdviseHolder* holder = AdviseHolder();
    return holder ? holder->Unadvise(connection) : E_OUTOFMEMORY;
}

STDMETHODIMP ControlBase::EnumAdvise(IEnumSTATDATA** advises) {
    if (advises == nullptr) return E_POINTER;
    *advises = nullptr;
    IOleAdviseHolder* holder = AdviseHolder();
    return holder ? holder->EnumAdvise(advises) : E_OUTOFMEMORY;
}

STDMETHODIMP ControlBase::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return window_ ? S_OK : E_FAIL;
}

}  // namespace OrvexWebAPI
