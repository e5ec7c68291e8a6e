// Quick activation: the container hands over its site and sinks in one call
// and learns the control's status bits.
#include <cstddef>

#include "framework/ControlBase.h"

namespace OrvexWebAPI {

STDMETHODIMP ControlBase::QuickActivate(QACONTAINER* container, QACONTROL* control) {
    if (container == nullptr || control == nullptr) return E_POINTER;
    // Older containers pass a shorter record; the site and sink are what is read.
    if (container->cbSize < offsetof(QACONTAINER, pPropertyNotifySink) || control->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    SetClientSite(container->pClientSite);
    if (container->pAdviseSink != nullptr) SetAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
    *control = QACONTROL{};
    control->cbSize = sizeof(QACONTROL);
    control->dwMiscStatus = misc_status_;
    return S_OK;
}

STDMETHODIMP ControlBase::SetContentExtent(LPSIZEL size) {
    if (size == nullptr) return E_POINTER;
    extent_ = *size;
    return S_OK;
}

STDMETHODIMP ControlBase::GetContentExtent(LPSIZEL size) {
    if (size == nullptr) return E_POINTER;
    *size = extent_;
    return S_OK;
}

}  // namespace OrvexWebAPI
