/*
 * Answers the calls a control makes to its container while it is sited and activated in place. The
 * control asks for the page's address through GetMoniker and for its parent window, rectangle and
 * frame through GetWindow and GetWindowContext; these answers come from the three values given to
 * the constructor. Site and frame are one object, so a reference to either keeps both alive. Most
 * other calls are notifications that are accepted without effect, or services declined with a
 * status code.
 */
#include "ControlSite.h"

#include <urlmon.h>

#include <utility>

ControlSite::ControlSite(HWND window, const RECT& place, std::optional<std::wstring> url)
    : window_(window), place_(place), url_(std::move(url)) {}

// Returns a pointer without adding a reference; HostComObject::QueryInterface does that. The casts
// are needed because IUnknown is reached along three bases and IOleWindow along two. IUnknown has
// to come from the same base each time, since COM compares that pointer to tell whether two
// interfaces belong to one object.
IUnknown* ControlSite::InterfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IOleClientSite) return static_cast<IOleClientSite*>(this);
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite) return static_cast<IOleInPlaceSite*>(this);
    if (riid == IID_IOleInPlaceUIWindow || riid == IID_IOleInPlaceFrame) return static_cast<IOleInPlaceFrame*>(this);
    return nullptr;
}

STDMETHODIMP ControlSite::SaveObject() { return E_NOTIMPL; }

// The page's address, as a browser answers it for the document that holds
// the control.
STDMETHODIMP ControlSite::GetMoniker(DWORD, DWORD which, IMoniker** moniker) {
    if (moniker == nullptr) return E_POINTER;
    *moniker = nullptr;
    if (which != OLEWHICHMK_CONTAINER) return E_NOTIMPL;
    // A page without an address fails here, which SiteProbe::SiteUrl turns into a script null.
    if (!url_) return E_FAIL;
    return CreateURLMoniker(nullptr, url_->c_str(), moniker);
}

STDMETHODIMP ControlSite::GetContainer(IOleContainer** container) {
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ControlSite::ShowObject() { return S_OK; }
STDMETHODIMP ControlSite::OnShowWindow(BOOL) { return S_OK; }
STDMETHODIMP ControlSite::RequestNewObjectLayout() { return E_NOTIMPL; }

STDMETHODIMP ControlSite::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
}

STDMETHODIMP ControlSite::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

STDMETHODIMP ControlSite::CanInPlaceActivate() { return S_OK; }
STDMETHODIMP ControlSite::OnInPlaceActivate() { return S_OK; }
STDMETHODIMP ControlSite::OnUIActivate() { return S_OK; }

// Tells an activating control where to put its window. The frame is this same object, and it gets
// a reference because the caller releases it. A null document window means, by OLE's rules, that
// the frame is also the document window. Position and clip are the same rectangle, so the
// control's whole area may show.
STDMETHODIMP ControlSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                           LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr)
        return E_POINTER;
    *frame = static_cast<IOleInPlaceFrame*>(this);
    (*frame)->AddRef();
    *document = nullptr;
    *position = place_;
    *clip = place_;
    info->cb = sizeof(OLEINPLACEFRAMEINFO);
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    // No accelerators are offered, in keeping with TranslateAccelerator, which answers S_FALSE for
    // a key it did not handle.
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlSite::Scroll(SIZE) { return E_NOTIMPL; }
STDMETHODIMP ControlSite::OnUIDeactivate(BOOL) { return S_OK; }
STDMETHODIMP ControlSite::OnInPlaceDeactivate() { return S_OK; }
STDMETHODIMP ControlSite::DiscardUndoState() { return S_OK; }
STDMETHODIMP ControlSite::DeactivateAndUndo() { return S_OK; }

STDMETHODIMP ControlSite::OnPosRectChange(LPCRECT position) {
    if (position == nullptr) return E_POINTER;
    // Kept so that a later GetWindowContext reports the rectangle the control asked for.
    place_ = *position;
    return S_OK;
}

// The frame has no room for toolbars, so requests for border space are turned down.
STDMETHODIMP ControlSite::GetBorder(LPRECT) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP ControlSite::RequestBorderSpace(LPCBORDERWIDTHS) { return INPLACE_E_NOTOOLSPACE; }
STDMETHODIMP ControlSite::SetBorderSpace(LPCBORDERWIDTHS) { return S_OK; }
STDMETHODIMP ControlSite::SetActiveObject(IOleInPlaceActiveObject*, LPCOLESTR) { return S_OK; }

STDMETHODIMP ControlSite::InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) { return S_OK; }
STDMETHODIMP ControlSite::SetMenu(HMENU, HOLEMENU, HWND) { return S_OK; }
STDMETHODIMP ControlSite::RemoveMenus(HMENU) { return S_OK; }
STDMETHODIMP ControlSite::SetStatusText(LPCOLESTR) { return S_OK; }
STDMETHODIMP ControlSite::EnableModeless(BOOL) { return S_OK; }
STDMETHODIMP ControlSite::TranslateAccelerator(LPMSG, WORD) { return S_FALSE; }
