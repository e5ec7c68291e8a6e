// Application instances of a third-generation agent and the event callbacks
// of a second-generation one.
#include "agent/AgentCallFrame.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kStartInstance{"StartInstance", kGuardAllocation};
constexpr AgentOperation kStopInstance{"StopInstance", kGuardAllocation};
constexpr AgentOperation kRegisterCallback{"RegisterCallback", kGuardAllocation};
constexpr AgentOperation kUnregisterCallback{"UnregisterCallback", kGuardAllocation};
}  // namespace

void CZORPluginTAV::StartInstance(const char* appName, TavEventCallback3 callback, void* context,
                                  JSObject& result) const {
    // The slot serves twice: as a bool for the gate and as the function called inside. The lambda
    // runs only after the gate found it bound, so it needs no null check of its own.
    RunOperation(kStartInstance, exports_.TAV3_StartInstance, result, [&](JSObject& r) {
        // Written to the result whatever the status, so a failed start that leaves it untouched
        // answers instanceID 0.
        uint32_t instanceId = 0;
        WriteStatus(r, exports_.TAV3_StartInstance(appName, callback, context, &instanceId));
        // Script gets a signed number: an id of 4294967295 arrives as -1.
        r.Property("instanceID") = JSObject(static_cast<int32_t>(instanceId));
    });
}

void CZORPluginTAV::StopInstance(uint32_t instanceId, JSObject& result) const {
    RunOperation(kStopInstance, exports_.TAV3_StopInstance, result, [&](JSObject& r) {
        WriteStatus(r, exports_.TAV3_StopInstance(instanceId));
        r.Property("instanceId") = JSObject(static_cast<int32_t>(instanceId));
    });
}

// Passes the same gate as StopInstance, so an overdue update, an absent library or an unbound
// export is reported ahead of the invalid argument. The agent is not called, and "fnRetCode" stays
// at its preset 10.
void CZORPluginTAV::RefuseStopInstance(uint32_t instanceId, JSObject& result) const {
    RunOperation(kStopInstance, exports_.TAV3_StopInstance, result, [&](JSObject& r) {
        // Replaces the Success verdict that the gate has just written.
        AgentFrame::WriteVerdict(r, RetCode::InvalidArgument);
        r.Property("instanceId") = JSObject(static_cast<int32_t>(instanceId));
    });
}

void CZORPluginTAV::RegisterCallback(const char* appName, TavEventCallback2 callback, JSObject& result) const {
    RunOperation(kRegisterCallback, exports_.TAV_RegisterEventCb, result,
                 [&](JSObject& r) { WriteStatus(r, exports_.TAV_RegisterEventCb(appName, callback)); });
}

void CZORPluginTAV::UnregisterCallback(const char* appName, JSObject& result) const {
    RunOperation(kUnregisterCallback, exports_.TAV_UnregisterEventCb, result,
                 [&](JSObject& r) { WriteStatus(r, exports_.TAV_UnregisterEventCb(appName)); });
}

}  // namespace OrvexWebAPI
