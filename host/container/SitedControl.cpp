/*
 * Takes a newly created control through the steps of a browser page and back out again. The
 * constructor fetches IDispatch, sets the scripting options and, if the control has IOleObject,
 * gives it a ControlSite and activates it. Close undoes this in reverse and is also what the
 * destructor runs.
 */
#include "SitedControl.h"

#include <objsafe.h>

#include <utility>

#include "HostComObject.h"
#include "HostError.h"

using Microsoft::WRL::ComPtr;

namespace {

// As a browser does before it lets page script reach the control; a control
// that refuses is still scripted.
void EnableScriptingSafety(IUnknown* control) {
    ComPtr<IObjectSafety> safety;
    // objsafe.h declares no __uuidof for IObjectSafety.
    if (FAILED(control->QueryInterface(IID_IObjectSafety, reinterpret_cast<void**>(safety.GetAddressOf())))) return;
    const DWORD options = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    // The result is ignored on purpose, as a refusal does not stop scripting. The first options is
    // the mask of bits to change, the second their new values.
    safety->SetInterfaceSafetyOptions(IID_IDispatch, options, options);
}

}  // namespace

SitedControl::SitedControl(ComPtr<IUnknown> control, HWND window, const RECT& place,
                           const std::optional<std::wstring>& url)
    : control_(std::move(control)) {
    if (FAILED(control_.As(&dispatch_))) throw HostError{L"the control offers no IDispatch"};
    EnableScriptingSafety(control_.Get());
    try {
        if (SUCCEEDED(control_.As(&object_))) Activate(window, place, url);
    } catch (...) {
        // A constructor that throws gets no destructor call, so a half-activated control has to be
        // closed here.
        Close();
        throw;
    }
}

void SitedControl::Activate(HWND window, const RECT& place, const std::optional<std::wstring>& url) {
    site_ = MakeHostObject<ControlSite>(window, place, url);
    // Must come before DoVerb: a control finds its in-place site through the client site, and
    // SiteProbe fails activation without one.
    HRESULT hr = object_->SetClientSite(site_.Get());
    if (FAILED(hr)) throw HostFailure(L"the control refused its client site", static_cast<unsigned long>(hr));
    RECT position = place;
    hr = object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, window, &position);
    if (FAILED(hr)) throw HostFailure(L"the control failed to activate in place", static_cast<unsigned long>(hr));
}

void SitedControl::Close() {
    if (object_) {
        ComPtr<IOleInPlaceObject> inPlace;
        if (SUCCEEDED(object_.As(&inPlace))) inPlace->InPlaceDeactivate();
        object_->Close(OLECLOSE_NOSAVE);
        // Makes the control drop its reference to the site before the host drops its own.
        if (site_) object_->SetClientSite(nullptr);
    }
    // With object_ empty, a second Close skips the calls above and does nothing.
    object_.Reset();
    site_.Reset();
    dispatch_.Reset();
    control_.Reset();
}

HWND SitedControl::Window() const {
    Microsoft::WRL::ComPtr<IOleWindow> window;
    HWND handle = nullptr;
    if (control_ && SUCCEEDED(control_.As(&window))) window->GetWindow(&handle);
    return handle;
}
