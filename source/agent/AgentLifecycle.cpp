// Starting and stopping the agent, its version, its capabilities and the
// firmware update.
#include "agent/AgentCallFrame.h"

namespace OrvexWebAPI {

namespace {
// The trailing true makes LogEntry add the version line. With kCatchAllOnly even a std::bad_alloc
// ends as 13, not 14.
constexpr AgentOperation kInit{"Init", kCatchAllOnly, true};
constexpr AgentOperation kDeinit{"Deinit", kCatchAllOnly};
constexpr AgentOperation kDoFWUpdate{"DoFWUpdate", kCatchAllOnly};
constexpr AgentOperation kGetVersion{"GetVersion", kCatchAllOnly};
constexpr AgentOperation kGetCaps{"GetCaps", kGuardAllocation};
}  // namespace

void CZORPluginTAV::Init(JSObject& result) const {
    RunOperation(kInit, exports_.TAV_Init, result, [&](JSObject& r) { WriteStatus(r, exports_.TAV_Init()); });
}

void CZORPluginTAV::Deinit(JSObject& result) const {
    RunOperation(kDeinit, exports_.TAV_DeInit, result, [&](JSObject& r) { WriteStatus(r, exports_.TAV_DeInit()); });
}

void CZORPluginTAV::DoFWUpdate(JSObject& result) const {
    RunOperation(kDoFWUpdate, exports_.TAV_DoFWUpdate, result,
                 [&](JSObject& r) { WriteStatus(r, exports_.TAV_DoFWUpdate()); });
}

void CZORPluginTAV::GetVersion(JSObject& result) const {
    RunOperation(kGetVersion, exports_.TAV_GetVersion, result, [&](JSObject& r) {
        uint32_t version = 0;
        const TavStatus status = exports_.TAV_GetVersion(&version);
        WriteStatus(r, status);
        // The out value counts only after kTavOk; on any other status the result has no "version"
        // at all.
        if (status == kTavOk) r.Property("version") = JSObject(static_cast<int32_t>(version));
    });
}

// Never called with an instance identifier, also for a third-generation agent.
void CZORPluginTAV::GetCaps(const char* appName, int32_t type, int32_t expectedLength, JSObject& result) const {
    // Both exports share one parameter list, so either fits this pointer type. Gate and call use
    // the same choice; when both slots are null the gate answers EntryPointMissing.
    const TAV_GetCapabilitiesFn capabilities =
        exports_.TAV_GetCapabilities ? exports_.TAV_GetCapabilities : exports_.TAV_GetOTPCapabilities;
    RunOperation(kGetCaps, capabilities, result, [&](JSObject& r) {
        // A negative length throws here, inside the guarded call: -1 gives plugin code 14,
        // "fnRetCode" stays 10 and the agent is not asked.
        OutputBuffer out(expectedLength);
        // The agent call is an argument, so it has finished before WriteOutput reads the length it
        // left in out.
        WriteOutput(r, capabilities(appName, type, out.length(), out.data()), out, kDataKeys);
    });
}

}  // namespace OrvexWebAPI
