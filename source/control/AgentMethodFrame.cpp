// What the agent methods do before their operation: the agent generation
// test, and for a third-generation agent the application's instance.
#include "agent/ResultCodes.h"
#include "control/zorPlugin.h"

namespace OrvexWebAPI {

namespace {
constexpr uint8_t kThirdGeneration = 3;
}  // namespace

// Cached once known; an agent that cannot answer counts as older and is asked again next time.
bool CzorPlugin::IsThirdGenerationAgent() {
    if (agent_generation_ == 0) {
        JSObject version;
        agent_.GetVersion(version);
        if (BothCodesZero(version)) agent_generation_ = static_cast<uint8_t>(version.Property("version").ToInt());
    }
    return agent_generation_ >= kThirdGeneration;
}

void CzorPlugin::CallWithAppIdentity(const char* appName, JSObject& result,
                                     const std::function<void(const AppIdentity&)>& operation) {
    if (!IsThirdGenerationAgent()) {
        operation(AppIdentity::Name(appName));
        return;
    }
    const uint32_t instanceId = EnsureAppInstance(appName, result);
    if (BothCodesZero(result)) operation(AppIdentity::Instance(instanceId));
}

}  // namespace OrvexWebAPI
