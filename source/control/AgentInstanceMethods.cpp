// The control's application instances: started on demand, stopped by script.
#include "agent/AppInstances.h"
#include "agent/ResultCodes.h"
#include "control/zorPlugin.h"
#include "events/AgentEventRoutes.h"

namespace OrvexWebAPI {

uint32_t CzorPlugin::EnsureAppInstance(const char* appName, JSObject& result) {
    return OrvexWebAPI::EnsureAppInstance(app_instances_, agent_, this, appName, result);
}

// No generation test: an agent without TAV3_StopInstance answers 11.
void CzorPlugin::TavStopInstance(uint32_t instanceId, JSObject& result) {
    agent_.StopInstance(instanceId, result);
    if (BothCodesZero(result)) ReleaseEventMap(*this, instanceId);
}

}  // namespace OrvexWebAPI
