/*
 * Plays the control's part towards the host and lets page script check what the host did. The
 * host's calls arrive through IObjectSafety and IOleObject, and several of them add a word to
 * trail_; script reads that and the other results through the members in kMembers. SetClientSite
 * has to come before DoVerb, which creates the window and keeps the in-place site until Close. A
 * run through SitedControl leaves "safety:3,site,activate", then "close,unsite" on closing.
 */
#include "SiteProbe.h"

#include "ProbeCallbacks.h"

using Microsoft::WRL::ComPtr;

namespace {

// Objects alive in this module; the probe is used on one thread only.
long liveObjects = 0;

}  // namespace

// Maps script names to methods; a new script method needs a row here, and kMemberCount follows by
// itself.
const DispatchMember<SiteProbe> SiteProbe::kMembers[] = {
    {L"getVersion", false, &SiteProbe::GetVersion},
    {L"siteUrl", false, &SiteProbe::SiteUrl},
    {L"inPlaceWindow", false, &SiteProbe::InPlaceWindow},
    {L"trail", false, &SiteProbe::Trail},
    {L"leak", false, &SiteProbe::Leak},
    {L"run", false, &SiteProbe::Run},
    {L"runLater", false, &SiteProbe::RunLater},
    {L"holdFile", false, &SiteProbe::HoldFile},
    {L"releaseFiles", false, &SiteProbe::ReleaseFiles},
};
const size_t SiteProbe::kMemberCount = sizeof kMembers / sizeof kMembers[0];
const wchar_t SiteProbe::kObjectName[] = L"probe";

// DllCanUnloadNow answers S_FALSE while this count is above zero, which is how a leaked probe
// keeps the module loaded.
SiteProbe::SiteProbe() { ++liveObjects; }

SiteProbe::~SiteProbe() {
    // Functions still queued by runLater are dropped with the probe that queued them.
    CancelCallbacks(this);
    if (window_ != nullptr) DestroyWindow(window_);
    --liveObjects;
}

long SiteProbe::LiveObjects() { return liveObjects; }

// Neither IOleWindow nor IOleInPlaceObject is offered, so SitedControl::Window returns null for a
// probe and the window is taken down in Close.
IUnknown* SiteProbe::InterfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<IDispatch*>(this);
    if (riid == IID_IOleObject) return static_cast<IOleObject*>(this);
    if (riid == IID_IObjectSafety) return static_cast<IObjectSafety*>(this);
    return nullptr;
}

void SiteProbe::Record(const std::wstring& event) {
    if (!trail_.empty()) trail_ += L',';
    trail_ += event;
}

STDMETHODIMP SiteProbe::SetClientSite(IOleClientSite* site) {
    site_ = site;
    Record(site != nullptr ? L"site" : L"unsite");
    return S_OK;
}

STDMETHODIMP SiteProbe::GetClientSite(IOleClientSite** site) {
    if (site == nullptr) return E_POINTER;
    *site = site_.Get();
    if (*site != nullptr) (*site)->AddRef();
    return S_OK;
}

STDMETHODIMP SiteProbe::DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) {
    // This is a success code, so a caller testing with FAILED sees no error.
    if (verb != OLEIVERB_INPLACEACTIVATE) return OLEOBJ_S_INVALIDVERB;
    if (!site_ || FAILED(site_.As(&inPlaceSite_))) return E_UNEXPECTED;
    // Compared with S_OK because a site refuses with S_FALSE, which FAILED would let through.
    if (inPlaceSite_->CanInPlaceActivate() != S_OK) return E_FAIL;
    inPlaceSite_->OnInPlaceActivate();
    HWND parent = nullptr;
    if (FAILED(inPlaceSite_->GetWindow(&parent))) return E_FAIL;
    ComPtr<IOleInPlaceFrame> frame;
    ComPtr<IOleInPlaceUIWindow> document;
    RECT position{}, clip{};
    OLEINPLACEFRAMEINFO info{};
    info.cb = sizeof info;
    if (FAILED(inPlaceSite_->GetWindowContext(&frame, &document, &position, &clip, &info))) return E_FAIL;
    // The rectangle holds edges while the call wants a size: left 10 and right 110 give a width of
    // 100.
    window_ = CreateWindowExW(0, L"STATIC", L"probe", WS_CHILD | WS_VISIBLE, position.left, position.top,
                              position.right - position.left, position.bottom - position.top, parent, nullptr, nullptr,
                              nullptr);
    if (window_ == nullptr) return E_FAIL;
    // The plain word needs both a frame and a frame window equal to the site's window, so the
    // trail shows whether the host supplied them.
    Record(frame && info.hwndFrame == parent ? L"activate" : L"activate-without-frame");
    return S_OK;
}

STDMETHODIMP SiteProbe::Close(DWORD) {
    if (window_ != nullptr) DestroyWindow(window_);
    // Cleared so that neither a second Close nor the destructor destroys the window again.
    window_ = nullptr;
    if (inPlaceSite_) inPlaceSite_->OnInPlaceDeactivate();
    inPlaceSite_.Reset();
    Record(L"close");
    return S_OK;
}

STDMETHODIMP SiteProbe::GetInterfaceSafetyOptions(REFIID, DWORD* supported, DWORD* enabled) {
    if (supported == nullptr || enabled == nullptr) return E_POINTER;
    *supported = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    *enabled = 0;
    return S_OK;
}

STDMETHODIMP SiteProbe::SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) {
    // Only bits both selected by the mask and switched on are recorded; the host passes 1 | 2 for
    // both, giving 3.
    Record(std::wstring(riid == IID_IDispatch ? L"safety:" : L"safety-other:") + std::to_wstring(mask & enabled));
    return S_OK;
}

void SiteProbe::GetVersion(const ScriptArgs&, ScriptResult& result) { result.SetText(L"probe"); }

// What the control asks for the page's address: the container's moniker, as
// a temporary one for the caller.
void SiteProbe::SiteUrl(const ScriptArgs&, ScriptResult& result) {
    ComPtr<IMoniker> moniker;
    if (!site_ || FAILED(site_->GetMoniker(OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_CONTAINER, &moniker)))
        return result.SetNull();
    LPOLESTR name = nullptr;
    if (FAILED(moniker->GetDisplayName(nullptr, nullptr, &name))) throw HostError{L"no display name"};
    // Copied first, because the name was allocated for the caller and is freed on the next line.
    const std::wstring url(name);
    CoTaskMemFree(name);
    result.SetText(url);
}

void SiteProbe::InPlaceWindow(const ScriptArgs&, ScriptResult& result) {
    HWND parent = nullptr;
    // True when the window still exists and its actual parent is the window the site reports;
    // after Close it is false.
    const bool placed = window_ != nullptr && IsWindow(window_) && inPlaceSite_ &&
                        SUCCEEDED(inPlaceSite_->GetWindow(&parent)) && GetParent(window_) == parent;
    result.SetBool(placed);
}

void SiteProbe::Trail(const ScriptArgs&, ScriptResult& result) { result.SetText(trail_); }

// One reference nobody will release: lets a test see the host report a
// module still in use.
void SiteProbe::Leak(const ScriptArgs&, ScriptResult&) { static_cast<IDispatch*>(this)->AddRef(); }
