#include "agent/AppInstances.h"

#include "agent/AgentEpoch.h"
#include "agent/ResultCodes.h"

namespace OrvexWebAPI {

namespace {
constexpr char kInstanceIdKey[] = "instanceID";

void WriteCodes(JSObject& result, int32_t pluginRetCode, int32_t fnRetCode) {
    result.Property(kPluginRetCode) = JSObject(pluginRetCode);
    result.Property(kFnRetCode) = JSObject(fnRetCode);
}
}  // namespace

uint32_t EnsureAppInstance(AppInstanceTable& table, const CZORPluginTAV& agent, void* context, const char* appName,
                           JSObject& result) {
    if (appName == nullptr || *appName == '\0') {
        WriteCodes(result, RetCode::InvalidArgument, 0);
        return 0;
    }
    if (const std::optional<AppInstance> row = table.Find(appName)) {
        WriteCodes(result, RetCode::Success, 0);
        return row->instanceId;
    }
    const uint32_t epoch = CurrentAgentEpoch();
    JSObject started;
    agent.StartInstance(appName, nullptr, context, started);
    uint32_t instanceId = 0;
    if (BothCodesZero(started)) {
        instanceId = static_cast<uint32_t>(started.Property(kInstanceIdKey).ToInt());
        table.Add(appName, AppInstance{instanceId, false, epoch});
    }
    WriteCodes(result, started.Property(kPluginRetCode).ToInt(), started.Property(kFnRetCode).ToInt());
    return instanceId;
}

void ReadInstanceId(const AppInstanceTable& table, const char* appName, JSObject& result) {
    WriteCodes(result, RetCode::Success, 0);
    // A std::string must not be built from null, hence the empty text.
    const std::optional<AppInstance> row = table.Find(appName != nullptr ? appName : "");
    // Identifiers above 2147483647 reach script as negative numbers: 4294967295 becomes -1.
    result.Property(kInstanceIdKey) = JSObject(static_cast<int32_t>(row ? row->instanceId : 0));
}

}  // namespace OrvexWebAPI
