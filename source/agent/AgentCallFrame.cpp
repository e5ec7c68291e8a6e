#include "agent/AgentCallFrame.h"

#include "control/ProductVersion.h"
#include "platform/UpdaterPrompt.h"

namespace OrvexWebAPI {

namespace {
constexpr int32_t kFnRetCodePreset = 10;

// Both codes are preset before anything can fail, so reading them inserts nothing.
int32_t ReadCode(JSObject& result, const char* key) noexcept {
    try {
        return result.HasProperty(key) ? result.Property(key).ToInt() : 0;
    } catch (...) {
        return 0;
    }
}
}  // namespace

bool CZORPluginTAV::CheckAgentEntry(bool exportBound, JSObject& result) const {
    int32_t verdict = RetCode::Success;
    if (IsUpdateOverdue(platform_tag_.c_str())) {
        verdict = RetCode::UpdateOverdue;
    } else if (!library_) {
        verdict = RetCode::LibraryNotLoaded;
    } else if (!exportBound) {
        verdict = RetCode::EntryPointMissing;
    }
    result.Property(kPluginRetCode) = JSObject(verdict);
    return verdict == RetCode::Success;
}

namespace AgentFrame {

void WritePresets(JSObject& result) {
    result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    result.Property(kFnRetCode) = JSObject(kFnRetCodePreset);
}

void WriteVerdict(JSObject& result, int32_t pluginRetCode) noexcept {
    try {
        result.Property(kPluginRetCode) = JSObject(pluginRetCode);
    } catch (...) {
        // The key is preset, so the write replaces a value and cannot fail.
    }
}

void LogEntry(bool logging, const AgentOperation& operation) noexcept {
    DebugLog(logging, kAgentLogTag, "%s\n", operation.name);
    if (operation.announcesVersion)
        DebugLog(logging, kAgentLogTag, "%s: %s\n", "Running Orvex ZOR Plugin version: ", kProductVersion);
}

// Reading the codes is the line's own work: with logging off it is skipped.
void LogOutcome(bool logging, const AgentOperation& operation, JSObject& result) noexcept {
    if (!logging) return;
    DebugLog(logging, kAgentLogTag, "%s:%d, %d\n", operation.name, ReadCode(result, kPluginRetCode),
             ReadCode(result, kFnRetCode));
}

}  // namespace AgentFrame
}  // namespace OrvexWebAPI
