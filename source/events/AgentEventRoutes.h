#pragma once
// Where the agent's event registrations of a control are dropped: when the
// control lets go of the agent, when the agent is deinitialised, and when
// script stops an instance. The routes themselves and the event hook belong
// to event delivery and live here with it; the application-instance rows are
// kept in step with the agent already.

#include <cstdint>

#include "script/JSObject.h"

namespace OrvexWebAPI {

class CzorPlugin;

// tavDeInit while another control still holds the agent.
void UnRegisterEventsByControl(CzorPlugin& control, bool thirdGeneration, JSObject& result);
// The last tavDeInit, before the agent is deinitialised: its instances end with it.
void ClearEvents(CzorPlugin& control, bool thirdGeneration);
// tavStopInstance succeeded: the control's row of that instance goes.
void ReleaseEventMap(CzorPlugin& control, uint32_t instanceId);

}  // namespace OrvexWebAPI
