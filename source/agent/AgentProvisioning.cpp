// The provisioning session with the agent, which the page relays to its server.
#include "agent/AgentCallFrame.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kRecvData{"RecvData", kGuardAllocation};
}  // namespace

void CZORPluginTAV::RecvData(const AppIdentity& app, int32_t session, int32_t dataType, int32_t expectedLength,
                             JSObject& result) const {
    RunOperation(kRecvData, exports_.TAV_ReceiveData, result, [&](JSObject& r) {
        OutputBuffer out(expectedLength);
        const std::optional<TavStatus> status = CallByIdentity(
            app, exports_.TAV3_ReceiveData, r,
            [&](const char* name) {
                return exports_.TAV_ReceiveData(name, session, dataType, out.length(), out.data());
            },
            [&](uint32_t instance) {
                return exports_.TAV3_ReceiveData(instance, session, dataType, out.length(), out.data());
            });
        if (status) WriteOutput(r, *status, out, kDataKeys);
    });
}

}  // namespace OrvexWebAPI
