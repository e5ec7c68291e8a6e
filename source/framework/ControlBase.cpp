/*
 * Sets up and tears down the control base, maps interface identifiers to its base classes, and
 * answers the fixed queries for class identifier, status bits and stream size. ControlInterfaceFor
 * adds no reference; its caller has to count what it hands out.
 */
#include "framework/ControlBase.h"

namespace OrvexWebAPI {

namespace {
// Two inches, the extent of a control before the container sets one.
constexpr LONG kDefaultExtent = 2 * 2540;
}  // namespace

ControlBase::ControlBase(REFCLSID classId, DWORD miscStatus)
    : window_class_(&ControlBase::WindowProcedure),
      class_id_(classId),
      misc_status_(miscStatus),
      extent_{kDefaultExtent, kDefaultExtent} {}

ControlBase::~ControlBase() {
    // The derived control is gone already: its window must not reach it.
    if (window_ != nullptr) {
        // DestroyWindow sends messages such as WM_DESTROY before it returns, so the user data is
        // cleared first.
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
}

// IUnknown is inherited through several bases, so each cast names one to avoid an ambiguous
// conversion. IOleWindow is a base of both in-place interfaces, and the IOleInPlaceObject side
// answers for it.
IUnknown* ControlBase::ControlInterfaceFor(REFIID riid) {
    if (riid == IID_IOleObject) return static_cast<IOleObject*>(this);
    if (riid == IID_IOleWindow || riid == IID_IOleInPlaceObject) return static_cast<IOleInPlaceObject*>(this);
    if (riid == IID_IOleInPlaceActiveObject) return static_cast<IOleInPlaceActiveObject*>(this);
    if (riid == IID_IViewObject || riid == IID_IViewObject2) return static_cast<IViewObject2*>(this);
    if (riid == IID_IPersist || riid == IID_IPersistStreamInit) return static_cast<IPersistStreamInit*>(this);
    if (riid == IID_IPersistPropertyBag) return static_cast<IPersistPropertyBag*>(this);
    if (riid == IID_IObjectSafety) return static_cast<IObjectSafety*>(this);
    if (riid == IID_IProvideClassInfo || riid == IID_IProvideClassInfo2) return static_cast<IProvideClassInfo2*>(this);
    if (riid == IID_IQuickActivate) return static_cast<IQuickActivate*>(this);
    return nullptr;
}

STDMETHODIMP ControlBase::GetUserClassID(CLSID* classId) {
    if (classId == nullptr) return E_POINTER;
    *classId = class_id_;
    return S_OK;
}

STDMETHODIMP ControlBase::GetClassID(CLSID* classId) { return GetUserClassID(classId); }

STDMETHODIMP ControlBase::GetMiscStatus(DWORD, DWORD* status) {
    if (status == nullptr) return E_POINTER;
    *status = misc_status_;
    return S_OK;
}

STDMETHODIMP ControlBase::GetSizeMax(ULARGE_INTEGER* size) {
    if (size == nullptr) return E_POINTER;
    // Save writes nothing, so no stream space is needed.
    size->QuadPart = 0;
    return S_OK;
}

}  // namespace OrvexWebAPI
