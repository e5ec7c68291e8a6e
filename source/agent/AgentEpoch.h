#pragma once
// Which life of the agent the process is in. The agent's instances end when
// it is deinitialised, and it numbers new ones from 1 again, so an instance
// identifier means something only in the life that answered it.

#include <cstdint>

namespace OrvexWebAPI {

uint32_t CurrentAgentEpoch();
// The agent was deinitialised: every instance identifier answered so far is void.
void EndAgentEpoch();

}  // namespace OrvexWebAPI
