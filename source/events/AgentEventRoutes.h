#pragma once
// A control's agent event registrations: made by tavRegisterEventCallback,
// undone by tavUnRegisterEventCallback, and dropped when the control lets go
// of the agent, when the agent is deinitialised, when script stops an
// instance and when the control goes. Each writes "pluginRetCode" and
// "fnRetCode" into the result it is given.
//
// A control may hold many registrations: each is undone by itself, and
// dropping a control's registrations drops every one of them.

#include <cstdint>
#include <string>

#include "agent/AppInstanceTable.h"
#include "agent/CZORPluginTAV.h"
#include "events/EventTarget.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

// A control as its registrations see it: the target its events are routed
// to, the agent it registers with and its table of application instances.
struct EventRegistrant {
    const EventTarget* target;
    const CZORPluginTAV& agent;
    AppInstanceTable& instances;
};

// Second generation: the agent's callback for appName; 22 when appName is
// routed already or the event hook cannot be installed.
void RegisterEvent(const std::string& appName, const EventRegistrant& control, JSObject& result);
// Third generation: an instance with a callback for appName; 22 when the
// control has an instance for it already or the hook cannot be installed.
// The result carries "instanceID".
void StartEventInstance(const std::string& appName, const EventRegistrant& control, JSObject& result);

// Undoes the control's registration of appName; 22 when it holds none.
void UnRegisterEvent(const std::string& appName, const EventRegistrant& control, bool thirdGeneration, JSObject& result);

// tavDeInit while another control still holds the agent: every registration
// of the control ends with the agent.
void UnRegisterEventsByControl(const EventRegistrant& control, bool thirdGeneration, JSObject& result);
// The last tavDeInit, before the agent is deinitialised: every registration
// of every control ends with it.
void ClearEvents(const EventRegistrant& control, bool thirdGeneration);
// tavStopInstance succeeded: the control's row and route of that instance go.
void ReleaseEventMap(const EventRegistrant& control, uint32_t instanceId);
// Every route of the control goes.
void ReleaseEventMap(const EventRegistrant& control);

}  // namespace OrvexWebAPI
