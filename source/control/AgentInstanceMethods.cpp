// The control's application instances: started on demand, stopped by script.
#include "agent/AppInstances.h"
#include "agent/ResultCodes.h"
#include "control/AgentInitCounter.h"
#include "control/zorPlugin.h"
#include "events/AgentEventRoutes.h"

namespace OrvexWebAPI {

uint32_t CzorPlugin::EnsureAppInstance(const char* appName, JSObject& result) {
    return OrvexWebAPI::EnsureAppInstance(app_instances_, agent_, this, appName, result);
}

// A page learns only the identifiers of its own control's instances; any
// other may belong to another page of the same browser process, so it is
// refused without asking the agent, after the same gate. No generation test:
// an agent without TAV3_StopInstance answers 11.
void CzorPlugin::TavStopInstance(uint32_t instanceId, JSObject& result) {
    if (!app_instances_.HoldsInstance(instanceId)) {
        agent_.RefuseStopInstance(instanceId, result);
        return;
    }
    agent_.StopInstance(instanceId, result);
    if (BothCodesZero(result)) ReleaseEventMap(Registrant(), instanceId);
}

// The control goes while another control keeps the agent: the instances
// started for this page would run on there for nobody. Those of its event
// registrations are ended by LetGoOfAgentEvents; an agent deinitialised
// anyway has ended them all.
void CzorPlugin::StopOnDemandInstancesAtRelease() noexcept {
    try {
        if (AgentInitCount() <= 0) return;
        for (const uint32_t instanceId : app_instances_.TakeStartedOnDemand()) {
            JSObject ignored;
            agent_.StopInstance(instanceId, ignored);
        }
    } catch (...) {
        // What the agent keeps can no longer reach this control.
    }
}

}  // namespace OrvexWebAPI
