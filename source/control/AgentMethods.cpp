// Scriptable methods that drive the OTP agent.
#include <cstdint>
#include <string>
#include <variant>

#include "agent/AppInstances.h"
#include "control/MethodFrame.h"
#include "control/PageOrigin.h"
#include "control/TokenBinding.h"
#include "control/zorPlugin.h"
#include "script/AnsiText.h"

namespace OrvexWebAPI {

namespace {
// The data type of SVP messages over the plain data exports of a third-generation agent.
constexpr LONG kSvpDataType = 600;

// The size is that of the base64 text itself, not of the bytes it decodes to. Callers keep the
// ArgText as a named local, so that its text is still there while the agent reads it.
Base64Text Base64Of(const ArgText& text) { return Base64Text{text.get(), text.str().size()}; }

// Tells which identity CallWithAppIdentity chose: an instance id for an agent of generation 3 or
// later, the application's name for an older one.
bool IsInstance(const AppIdentity& app) { return std::holds_alternative<AppIdentity::InstanceId>(app.value()); }
}  // namespace

// TavInit counts the call only when the agent answers fnRetCode 0, so two successful calls need
// two tavDeInit calls, while a failed one needs none.
STDMETHODIMP CzorPlugin::tavInit(VARIANT* retVal) {
    return RunResultMethod(retVal, [this](JSObject& r) { TavInit(r); });
}

// The pattern of most agent methods here: CallWithAppIdentity runs the operation before it
// returns, so capturing locals by reference holds. If a third-generation agent gives no instance,
// the operation is skipped and the codes EnsureAppInstance left in r are the answer.
STDMETHODIMP CzorPlugin::tavStartProvisioning(BSTR appName, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) { agent_.StartProvisioning(id, r); });
    });
}

STDMETHODIMP CzorPlugin::tavSendData(BSTR appName, LONG sessionHandle, LONG dataType, BSTR b64Data, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText data(b64Data);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            // Session handle and data type go on as script gave them; only the application name is
            // exchanged for an identity.
            agent_.SendData(id, sessionHandle, dataType, Base64Of(data), r);
        });
    });
}

STDMETHODIMP CzorPlugin::tavReceiveData(BSTR appName, LONG sessionHandle, LONG dataType, LONG expDataLen,
                                        VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        CallWithAppIdentity(
            app.get(), r, [&](const AppIdentity& id) { agent_.RecvData(id, sessionHandle, dataType, expDataLen, r); });
    });
}

// Gives back at most one initialisation. If this control holds the process's only 2, the first
// call brings the count to 1 and ends just this control's event registrations; the second brings
// it to 0 and deinitialises the agent. A control that holds none changes no count and still
// answers success.
STDMETHODIMP CzorPlugin::tavDeInit(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) { TavDeInit(&r); });
}

// A stored token goes into the unbound token folder.
STDMETHODIMP CzorPlugin::tavEndProvisioning(BSTR appName, LONG sessionHandle, LONG expEncTokenLen,
                                            BSTR encTokenFilename, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText fileName(encTokenFilename);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            // Only the file name is filled in here; tavEndProvisioningDomainBinding takes its
            // whole target from a TokenBinding instead.
            agent_.EndProvisioning(id, sessionHandle, expEncTokenLen, TokenFileTarget{nullptr, nullptr, fileName.get()},
                                   r);
        });
    });
}

// The binding is chosen before the agent is asked anything, so a page origin
// that cannot be had calls nothing.
STDMETHODIMP CzorPlugin::tavEndProvisioningDomainBinding(BSTR appName, LONG sessionHandle, LONG expEncTokenLen,
                                                         BSTR encTokenFilename, LONG enableDomainBinding,
                                                         BSTR bindingDomain, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText fileName(encTokenFilename);
        const ArgText domain(bindingDomain);
        // A local of the outer lambda, so it is still alive when the operation below asks it for
        // its target.
        const TokenBinding binding(ClientSite(), enableDomainBinding, fileName.get(), domain.get());
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            agent_.EndProvisioning(id, sessionHandle, expEncTokenLen, binding.Target(fileName.get()), r);
        });
    });
}

STDMETHODIMP CzorPlugin::tavProcessSVPMessage(BSTR appName, LONG sessionHandle, BSTR b64Data, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText data(b64Data);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            // An instance id goes through the plain data export, with the fixed SVP data type in
            // place of one from script; an older agent has its own SVP call.
            if (IsInstance(id)) {
                agent_.SendData(id, sessionHandle, kSvpDataType, Base64Of(data), r);
            } else {
                // ProcessSVP is given the name text rather than an AppIdentity; on this branch id
                // was made from that same name.
                agent_.ProcessSVP(app.get(), sessionHandle, Base64Of(data), r);
            }
        });
    });
}

STDMETHODIMP CzorPlugin::tavGetSVPMessage(BSTR appName, LONG sessionHandle, LONG expDataLen, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            // The same choice as in tavProcessSVPMessage: both directions must agree on the route,
            // or a message sent one way would be asked for the other way.
            if (IsInstance(id)) {
                agent_.RecvData(id, sessionHandle, kSvpDataType, expDataLen, r);
            } else {
                agent_.GetSVP(app.get(), sessionHandle, expDataLen, r);
            }
        });
    });
}

STDMETHODIMP CzorPlugin::tavSendAndReceiveData(BSTR appName, LONG sessionHandle, LONG dataType, BSTR b64InData,
                                               LONG expOutDataLen, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText input(b64InData);
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) {
            // One identity serves both directions, so the instance is looked up once and the data
            // is sent and received under the same dataType.
            agent_.SendAndRecvData(id, sessionHandle, dataType, Base64Of(input), expOutDataLen, r);
        });
    });
}

STDMETHODIMP CzorPlugin::tavGetCapabilities(BSTR appName, LONG type, LONG expDataLen, VARIANT* result) {
    // Takes the name for every agent generation and so starts no instance. The temporary ArgText
    // lives until the whole call expression ends, which covers the agent call.
    return RunResultMethod(result, [&](JSObject& r) { agent_.GetCaps(ArgText(appName).get(), type, expDataLen, r); });
}

STDMETHODIMP CzorPlugin::tavGetVersion(VARIANT* result) {
    // Asks the agent on each call; the generation cached by IsThirdGenerationAgent is neither read
    // nor set here.
    return RunResultMethod(result, [this](JSObject& r) { agent_.GetVersion(r); });
}

STDMETHODIMP CzorPlugin::tavInstall(BSTR appName, BSTR srcFile, VARIANT* result) {
    return RunResultMethod(result,
                           [&](JSObject& r) { agent_.Install(ArgText(appName).get(), BstrToAnsi(srcFile), r); });
}

STDMETHODIMP CzorPlugin::tavUninstall(BSTR appName, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) { agent_.Uninstall(ArgText(appName).get(), r); });
}

STDMETHODIMP CzorPlugin::tavDoFWUpdate(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) { agent_.DoFWUpdate(r); });
}

// The page origin is asked only for a token file; the expected lengths are
// passed as their low 16 bits, as the agent takes them.
STDMETHODIMP CzorPlugin::tavGetOTP(BSTR appName, LONG sessionHandle, BSTR b64EncToken, BSTR b64VendorData,
                                   LONG expOTPLen, LONG expEncTokenLen, BSTR encTokenFilename, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText app(appName);
        const ArgText token(b64EncToken);
        const ArgText vendorData(b64VendorData);
        const ArgText fileName(encTokenFilename);
        // Kept in a local because request.origin points into it until the agent has answered.
        const std::string origin = fileName.present() ? GetRequestingUrl(ClientSite()) : std::string();
        OtpRequest request;
        request.session = sessionHandle;
        request.token = Base64Of(token);
        request.vendorData = Base64Of(vendorData);
        // The cast keeps the value modulo 65536: 6 stays 6, 65537 becomes 1 and -1 becomes 65535.
        request.expectedOtpLength = static_cast<uint16_t>(expOTPLen);
        request.expectedTokenLength = static_cast<uint16_t>(expEncTokenLen);
        // Null both when no file name was given and when the origin came back empty. Unlike the
        // two token methods below, the agent is still called then.
        request.origin = origin.empty() ? nullptr : origin.c_str();
        request.fileName = fileName.get();
        CallWithAppIdentity(app.get(), r, [&](const AppIdentity& id) { agent_.GetOTP(id, request, r); });
    });
}

// Without a page origin nothing is called and script receives null.
STDMETHODIMP CzorPlugin::tavEnumerateTokensDomainBinding(VARIANT* result) {
    return RunResultMethod(result, [this](JSObject& r) {
        const std::string origin = GetRequestingUrl(ClientSite());
        // Leaving r untouched is what makes the answer null, so nothing may be written to it
        // before this test.
        if (!origin.empty()) agent_.EnumTokens(origin.c_str(), r);
    });
}

STDMETHODIMP CzorPlugin::tavDeleteTokenDomainBinding(BSTR encTokenFilename, VARIANT* result) {
    return RunResultMethod(result, [&](JSObject& r) {
        const ArgText fileName(encTokenFilename);
        const std::string origin = GetRequestingUrl(ClientSite());
        // The file name is passed on without a test of its own; only an empty origin holds the
        // call back.
        if (!origin.empty()) agent_.DelTokens(origin.c_str(), fileName.get(), r);
    });
}

STDMETHODIMP CzorPlugin::tavRegisterEventCallback(BSTR appID, VARIANT* EventCallback, VARIANT* result) {
    // RegisterAgentEvents turns its failures into codes itself: a missing appID, or a callback
    // that is not a script object, answers InvalidArgument with fnRetCode 0. With a
    // third-generation agent, an application that already has an instance in this control is
    // refused too.
    return RunResultMethod(result, [&](JSObject& r) { RegisterAgentEvents(ArgText(appID).get(), EventCallback, r); });
}

STDMETHODIMP CzorPlugin::tavUnRegisterEventCallback(BSTR appID, VARIANT* result) {
    // A missing appID is not skipped: UnRegisterAgentEvents answers it with the Unexpected plugin
    // code.
    return RunResultMethod(result, [&](JSObject& r) { UnRegisterAgentEvents(ArgText(appID).get(), r); });
}

STDMETHODIMP CzorPlugin::tavStopInstance(LONG instanceID, VARIANT* result) {
    // Ids are unsigned, so one above 2147483647 arrives here as a negative LONG; the cast keeps
    // its 32 bits, and -1 becomes 4294967295. TavStopInstance then refuses an id this control does
    // not hold.
    return RunResultMethod(result, [&](JSObject& r) { TavStopInstance(static_cast<uint32_t>(instanceID), r); });
}

STDMETHODIMP CzorPlugin::getInstanceID(BSTR appID, VARIANT* result) {
    // Works from this control's own table and is not handed the agent, so asking for an id starts
    // no instance.
    return RunResultMethod(result, [&](JSObject& r) { ReadInstanceId(app_instances_, ArgText(appID).get(), r); });
}

}  // namespace OrvexWebAPI
