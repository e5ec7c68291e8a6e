// The provisioning session with the agent, which the page relays to its
// server: the control carries bytes both ways and keeps no session state.
#include "agent/AgentCallFrame.h"
#include "agent/TokenFiles.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kStartProvisioning{"StartProvisioning", kCatchAllOnly};
constexpr AgentOperation kSendData{"SendData", kGuardAllocation};
constexpr AgentOperation kRecvData{"RecvData", kGuardAllocation};
constexpr AgentOperation kSendAndRecvData{"SendAndRecvData", kGuardAllocation};
constexpr AgentOperation kProcessSVP{"ProcessSVP", kGuardAllocation};
constexpr AgentOperation kGetSVP{"GetSVP", kGuardAllocation};
// Also guards CPluginException, so one thrown while the token file is stored keeps its own code
// instead of becoming 13.
constexpr AgentOperation kEndProvisioning{"EndProvisioning", kGuardAllocation | kGuardPlugin};
constexpr char kSessionHandle[] = "sessionHandle";

bool Names(const char* fileName) { return fileName != nullptr && *fileName != '\0'; }

void StoreToken(const TokenFileTarget& target, OutputBuffer& token) {
    const bool refused = target.bindingDomainRefused && target.origin != nullptr;
    StoreTokenFile(target.origin, refused ? nullptr : target.bindingDomain, target.fileName, token.data(),
                   token.Written());
    if (refused) throw ZOR::CPluginException(RetCode::TokenNameNotAllowed);
}
}  // namespace

void CZORPluginTAV::StartProvisioning(const AppIdentity& app, JSObject& result) const {
    // Gates on the TAV_ slot even when app holds an instance identifier, so an instance needs both
    // exports bound: CallByIdentity checks the TAV3_ one afterwards.
    RunOperation(kStartProvisioning, exports_.TAV_StartProvisioning, result, [&](JSObject& r) {
        int32_t session = 0;
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_StartProvisioning, r,
            [&](const char* name) { return exports_.TAV_StartProvisioning(name, &session); },
            [&](uint32_t instance) { return exports_.TAV3_StartProvisioning(instance, &session); });
        // The second gate refused and has already written its verdict; "fnRetCode" keeps its
        // preset 10.
        if (!status) return;
        WriteStatus(r, *status);
        // A handle exists only after kTavOk. Script has to hand it back with the later calls of
        // the session.
        if (*status == kTavOk) r.Property(kSessionHandle) = JSObject(session);
    });
}

void CZORPluginTAV::SendData(const AppIdentity& app, int32_t session, int32_t dataType, const Base64Text& data,
                             JSObject& result) const {
    RunOperation(kSendData, exports_.TAV_SendData, result, [&](JSObject& r) {
        // Decoded before the agent is called, so running out of memory here ends in 14 with
        // nothing sent. Empty text still leads to a call, with size 0 and a non-null pointer.
        const InputBytes in(data);
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_SendData, r,
            [&](const char* name) { return exports_.TAV_SendData(name, session, dataType, in.size(), in.data()); },
            [&](uint32_t instance) {
                return exports_.TAV3_SendData(instance, session, dataType, in.size(), in.data());
            });
        if (status) WriteStatus(r, *status);
    });
}

void CZORPluginTAV::RecvData(const AppIdentity& app, int32_t session, int32_t dataType, int32_t expectedLength,
                             JSObject& result) const {
    RunOperation(kRecvData, exports_.TAV_ReceiveData, result, [&](JSObject& r) {
        // One buffer serves whichever export is chosen, as both lambdas capture it by reference.
        // If 256 bytes are expected and the agent reports 40 with kTavOk, those 40 are encoded; if
        // it answers kTavBufferTooSmall with 600, script gets "requiredDataLen" 600.
        OutputBuffer out(expectedLength);
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_ReceiveData, r,
            [&](const char* name) {
                return exports_.TAV_ReceiveData(name, session, dataType, out.length(), out.data());
            },
            [&](uint32_t instance) {
                return exports_.TAV3_ReceiveData(instance, session, dataType, out.length(), out.data());
            });
        // An identity of neither kind arrives here as status 10, for which WriteOutput writes the
        // status and neither length nor data.
        if (status) WriteOutput(r, *status, out, kDataKeys);
    });
}

void CZORPluginTAV::SendAndRecvData(const AppIdentity& app, int32_t session, int32_t dataType, const Base64Text& input,
                                    int32_t expectedLength, JSObject& result) const {
    RunOperation(kSendAndRecvData, exports_.TAV_SendAndReceiveData, result, [&](JSObject& r) {
        const InputBytes in(input);
        // Made before the agent call, so a negative expected length ends the operation with 14
        // before any input has been sent.
        OutputBuffer out(expectedLength);
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_SendAndReceiveData, r,
            [&](const char* name) {
                return exports_.TAV_SendAndReceiveData(name, session, dataType, in.size(), in.data(), out.length(),
                                                       out.data());
            },
            [&](uint32_t instance) {
                return exports_.TAV3_SendAndReceiveData(instance, session, dataType, in.size(), in.data(), out.length(),
                                                        out.data());
            });
        if (status) WriteOutput(r, *status, out, kDataKeys);
    });
}

void CZORPluginTAV::ProcessSVP(const char* appName, int32_t session, const Base64Text& data, JSObject& result) const {
    // Takes an application name only, so there is a single gate and the status is always written
    // once the agent returns.
    RunOperation(kProcessSVP, exports_.TAV_ProcessSVPMessage, result, [&](JSObject& r) {
        const InputBytes in(data);
        WriteStatus(r, exports_.TAV_ProcessSVPMessage(appName, session, in.size(), in.data()));
    });
}

void CZORPluginTAV::GetSVP(const char* appName, int32_t session, int32_t expectedLength, JSObject& result) const {
    RunOperation(kGetSVP, exports_.TAV_GetSVPMessage, result, [&](JSObject& r) {
        OutputBuffer out(expectedLength);
        // WriteOutput takes out by reference and runs after the agent has returned, so it sees the
        // updated length and bytes.
        WriteOutput(r, exports_.TAV_GetSVPMessage(appName, session, out.length(), out.data()), out, kDataKeys);
    });
}

void CZORPluginTAV::EndProvisioning(const AppIdentity& app, int32_t session, int32_t expectedLength,
                                    const TokenFileTarget& target, JSObject& result) const {
    RunOperation(kEndProvisioning, exports_.TAV_EndProvisioning, result, [&](JSObject& r) {
        OutputBuffer token(expectedLength);
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_EndProvisioning, r,
            [&](const char* name) { return exports_.TAV_EndProvisioning(name, session, token.length(), token.data()); },
            [&](uint32_t instance) {
                return exports_.TAV3_EndProvisioning(instance, session, token.length(), token.data());
            });
        if (!status) return;
        // The agent has let go of the token: what the store answers comes on top of "b64EncToken".
        WriteOutput(r, *status, token, kEncTokenKeys);
        if (*status == kTavOk && token.Written() > 0 && Names(target.fileName)) StoreToken(target, token);
    });
}

}  // namespace OrvexWebAPI
