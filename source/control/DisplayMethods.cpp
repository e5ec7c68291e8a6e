// Scriptable methods that drive the secure display.
#include "control/MethodFrame.h"
#include "control/PendingMethod.h"
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::mekInit(LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekEstablishSession(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekDeInit(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekCloseSession(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekMouseUp(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekMouseDown(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekSubmitButton(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekCancelButton(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekClearButton(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekSubmitFrame(LONG, BSTR, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekSendRecv(LONG, BSTR, LONG, ULONG, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekRepaintImage(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekCreateStdImage(LONG, ULONG, BSTR, BSTR, LONG, BSTR, LONG, LONG, LONG, LONG, BSTR, BSTR,
                                           LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekProcessRemoteMekMessage(BSTR, ULONG, BSTR, BSTR, BSTR, BSTR, BSTR, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekGetVersion(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekProcessSubmitAndGetResponse(VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::mekGetButtonUpCount(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::mekStatusToString(LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

}  // namespace OrvexWebAPI
