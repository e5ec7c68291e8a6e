#pragma once
// The process-wide count of agent initialisations held by the controls of the
// process: each control's successful tavInit calls not yet given back by its
// tavDeInit or its release, summed.
//
// Each change is one atomic step that also answers the count after it, and
// nothing here waits or is held while the agent runs: a tavInit adds after the
// agent answered, a tavDeInit takes back before it calls the agent. An agent
// (or script) that runs the page thread's messages meanwhile may therefore
// call tavInit or tavDeInit, or release another control, on the same thread.
// The count always stays the exact sum of what the controls hold. A last
// deinitialisation that finds it risen once the agent returned (a tavInit ran
// meanwhile) initialises the agent again; only a tavInit on another page's
// thread that adds its count after that check can leave the agent
// deinitialised while the count is above 0.

#include <cstdint>

namespace OrvexWebAPI {

// One more initialisation held; answers the count after.
int32_t AddAgentInitialisation();
// Gives back `count` initialisations a control held; answers the count after
// (0: they were the process's last).
int32_t GiveBackAgentInitialisations(int32_t count);
// The count at this moment.
int32_t AgentInitCount();

}  // namespace OrvexWebAPI
