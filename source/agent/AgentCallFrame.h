#pragma once
// The frame every agent operation runs in: presets, entry line, gate, the
// guarded call with its mapping of exceptions to codes, outcome line. An
// operation gives its log name and guards, the slot it gates on and the call
// with what it writes afterwards; the frame does the rest, the outcome line
// included on every way out.

#include <cstdint>
#include <new>
#include <optional>
#include <variant>

#include "agent/AgentBuffers.h"
#include "agent/CZORPluginTAV.h"
#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {

// Which exceptions of the guarded call keep a code of their own; any other
// becomes 13.
enum AgentGuards : uint8_t {
    kCatchAllOnly = 0,
    kGuardAllocation = 1,  // std::bad_alloc -> 14
    kGuardPlugin = 2,      // CPluginException -> its code
};

struct AgentOperation {
    const char* name;  // as the log lines show it
    uint8_t guards;
    bool announcesVersion = false;  // Init names the control's version after its entry line
};

inline constexpr char kAgentLogTag[] = "pTAV";

namespace AgentFrame {

void WritePresets(JSObject& result);
void WriteVerdict(JSObject& result, int32_t pluginRetCode) noexcept;
void LogEntry(bool logging, const AgentOperation& operation) noexcept;
void LogOutcome(bool logging, const AgentOperation& operation, JSObject& result) noexcept;

template <class Call>
void RunGuarded(uint8_t guards, JSObject& result, Call&& call) noexcept {
    try {
        call(result);
    } catch (const std::bad_alloc&) {
        WriteVerdict(result, (guards & kGuardAllocation) ? RetCode::OutOfMemory : RetCode::Unexpected);
    } catch (const ZOR::CPluginException& failure) {
        WriteVerdict(result, (guards & kGuardPlugin) ? failure.pluginRetCode : RetCode::Unexpected);
    } catch (...) {
        WriteVerdict(result, RetCode::Unexpected);
    }
}

}  // namespace AgentFrame

template <class Call>
void CZORPluginTAV::RunOperation(const AgentOperation& operation, bool exportBound, JSObject& result,
                                 Call&& call) const {
    AgentFrame::WritePresets(result);
    AgentFrame::LogEntry(LoggingEnabled(), operation);
    if (CheckAgentEntry(exportBound, result)) AgentFrame::RunGuarded(operation.guards, result, call);
    AgentFrame::LogOutcome(LoggingEnabled(), operation, result);
}

// An operation that exists for both generations has passed the gate on its
// TAV_ slot. A name calls the TAV_ export; an instance identifier gates again
// on the TAV3_ slot and calls the TAV3_ export; an identity of neither kind
// calls nothing and answers status 10. No status when the second gate refused:
// the result then holds its verdict and nothing more may be written.
template <class Slot3, class ByName, class ByInstance>
std::optional<TavStatus> CZORPluginTAV::CallByIdentity(const AppIdentity& app, Slot3 thirdGenerationSlot,
                                                       JSObject& result, ByName&& byName,
                                                       ByInstance&& byInstance) const {
    constexpr TavStatus kNoCall = 10;
    if (const auto* name = std::get_if<AppIdentity::AppName>(&app.value())) return byName(name->text);
    if (const auto* instance = std::get_if<AppIdentity::InstanceId>(&app.value())) {
        if (!CheckAgentEntry(thirdGenerationSlot, result)) return std::nullopt;
        return byInstance(instance->value);
    }
    return kNoCall;
}

}  // namespace OrvexWebAPI
