#pragma once
// The callbacks handed to the agent. They run on the agent's threads: each
// copies the event into a payload and posts its key to the window of the
// control the event is routed to; nothing else is touched, and nothing is
// thrown into the agent.
#include "agent/AgentLibrary.h"

namespace OrvexWebAPI {

// Second generation: routed by application name.
void TAV_API CallbackEvent(const char* appName, uint32_t dataLength, const uint8_t* data, uint8_t source) noexcept;
// Third generation: context is the key of the registration (AgentRouteTable).
void TAV_API CallbackEvent(uint32_t instanceId, uint32_t dataLength, const uint8_t* data, uint8_t source,
                           void* context) noexcept;

}  // namespace OrvexWebAPI
