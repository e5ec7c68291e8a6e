// Scriptable methods that drive the OTP agent.
#include "control/zorPlugin.h"

#include "control/MethodFrame.h"
#include "control/PendingMethod.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::tavInit(VARIANT* retVal) { return RunResultMethod(retVal, PendingMethod); }

STDMETHODIMP CzorPlugin::tavStartProvisioning(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavSendData(BSTR, LONG, LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavReceiveData(BSTR, LONG, LONG, LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavDeInit(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavEndProvisioning(BSTR, LONG, LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavEndProvisioningDomainBinding(BSTR, LONG, LONG, BSTR, LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavProcessSVPMessage(BSTR, LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavGetSVPMessage(BSTR, LONG, LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavSendAndReceiveData(BSTR, LONG, LONG, BSTR, LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavGetCapabilities(BSTR, LONG, LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavGetVersion(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavInstall(BSTR, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavUninstall(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavDoFWUpdate(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavGetOTP(BSTR, LONG, BSTR, BSTR, LONG, LONG, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavEnumerateTokensDomainBinding(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavDeleteTokenDomainBinding(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavRegisterEventCallback(BSTR, VARIANT*, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavUnRegisterEventCallback(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavStopInstance(LONG, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::getInstanceID(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

}  // namespace OrvexWebAPI
