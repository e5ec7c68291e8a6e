#include "events/AgentEventRoutes.h"

#include "control/zorPlugin.h"

namespace OrvexWebAPI {

void UnRegisterEventsByControl(CzorPlugin&, bool, JSObject&) {}

void ClearEvents(CzorPlugin& control, bool thirdGeneration) {
    if (thirdGeneration) control.AppInstances().Clear();
}

void ReleaseEventMap(CzorPlugin& control, uint32_t instanceId) { control.AppInstances().RemoveInstance(instanceId); }

}  // namespace OrvexWebAPI
