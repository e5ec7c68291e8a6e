// Scriptable methods that drive the OTP agent.
#include <string>

#include "agent/AppInstances.h"
#include "control/MethodFrame.h"
#include "control/PageOrigin.h"
#include "control/PendingMethod.h"
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::tavInit(VARIANT* retVal) {
    return RunResultMethod(retVal, [this](JSObject& r) { TavInit(r); });
}

STDMETHODIMP CzorPlugin::tavStartProvisioning(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavSendData(BSTR, LONG, LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavReceiveData(BSTR, LONG, LONG, LONG, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavDeInit(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) { TavDeInit(&r); });
}

STDMETHODIMP CzorPlugin::tavEndProvisioning(BSTR, LONG, LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavEndProvisioningDomainBinding(BSTR, LONG, LONG, BSTR, LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavProcessSVPMessage(BSTR, LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavGetSVPMessage(BSTR, LONG, LONG, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavSendAndReceiveData(BSTR, LONG, LONG, BSTR, LONG, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

STDMETHODIMP CzorPlugin::tavGetCapabilities(BSTR appName, LONG type, LONG expDataLen, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { agent_.GetCaps(ArgText(appName).get(), type, expDataLen, r); });
}

STDMETHODIMP CzorPlugin::tavGetVersion(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) { agent_.GetVersion(r); });
}

STDMETHODIMP CzorPlugin::tavInstall(BSTR, BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavUninstall(BSTR, VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::tavDoFWUpdate(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) { agent_.DoFWUpdate(r); });
}

STDMETHODIMP CzorPlugin::tavGetOTP(BSTR, LONG, BSTR, BSTR, LONG, LONG, BSTR, VARIANT* result) {
    return RunResultMethod(result, PendingMethod);
}

// Without a page origin nothing is called and script receives null.
STDMETHODIMP CzorPlugin::tavEnumerateTokensDomainBinding(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) {
        const std::string origin = GetRequestingUrl(ClientSite());
        if (!origin.empty()) agent_.EnumTokens(origin.c_str(), r);
    });
}

STDMETHODIMP CzorPlugin::tavDeleteTokenDomainBinding(BSTR encTokenFilename, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText fileName(encTokenFilename);
        const std::string origin = GetRequestingUrl(ClientSite());
        if (!origin.empty()) agent_.DelTokens(origin.c_str(), fileName.get(), r);
    });
}

STDMETHODIMP CzorPlugin::tavRegisterEventCallback(BSTR appID, VARIANT* EventCallback, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { RegisterAgentEvents(ArgText(appID).get(), EventCallback, r); });
}

STDMETHODIMP CzorPlugin::tavUnRegisterEventCallback(BSTR appID, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { UnRegisterAgentEvents(ArgText(appID).get(), r); });
}

STDMETHODIMP CzorPlugin::tavStopInstance(LONG instanceID, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { TavStopInstance(static_cast<uint32_t>(instanceID), r); });
}

STDMETHODIMP CzorPlugin::getInstanceID(BSTR appID, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { ReadInstanceId(app_instances_, ArgText(appID).get(), r); });
}

}  // namespace OrvexWebAPI
