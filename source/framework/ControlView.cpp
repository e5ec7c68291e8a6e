// The view: drawing is the control's; the framework keeps the view's advise
// sink and answers the extent.
#include "framework/ControlBase.h"
#include "framework/EntryPointGuard.h"

namespace OrvexWebAPI {

STDMETHODIMP ControlBase::Draw(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawContext, LPCRECTL bounds, LPCRECTL,
                               BOOL(STDMETHODCALLTYPE*)(ULONG_PTR), ULONG_PTR) {
    if (drawContext == nullptr || bounds == nullptr) return E_INVALIDARG;
    // Copied field by field into a RECT, the type OnDraw also gets from Paint, so one drawing
    // routine serves both the container's context and the control's own window.
    const RECT area{bounds->left, bounds->top, bounds->right, bounds->bottom};
    return GuardEntryPoint([&] { OnDraw(drawContext, area); });
}

STDMETHODIMP ControlBase::SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) {
    // There is a single view connection: a new sink replaces the one before, and a null sink ends
    // it.
    view_aspects_ = aspects;
    view_flags_ = flags;
    view_sink_ = sink;
    return S_OK;
}

STDMETHODIMP ControlBase::GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) {
    // Each out pointer is optional. CopyTo hands out the sink with its own reference, or null when
    // none is set.
    if (aspects != nullptr) *aspects = view_aspects_;
    if (flags != nullptr) *flags = view_flags_;
    if (sink != nullptr) return view_sink_.CopyTo(sink);
    return S_OK;
}

STDMETHODIMP ControlBase::GetExtent(DWORD aspect, LONG, DVTARGETDEVICE*, LPSIZEL size) {
    // Picks the two-argument overload, so both interfaces answer the same extent with the same
    // checks.
    return GetExtent(aspect, size);
}

}  // namespace OrvexWebAPI
