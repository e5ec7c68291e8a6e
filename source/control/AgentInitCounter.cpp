#include "control/AgentInitCounter.h"

namespace OrvexWebAPI {

namespace {
std::mutex g_initLock;
int32_t g_initCount = 0;  // guarded by g_initLock
}  // namespace

AgentInitHold::AgentInitHold() : lock_(g_initLock) {}

int32_t AgentInitHold::Count() const { return g_initCount; }

void AgentInitHold::SetCount(int32_t count) { g_initCount = count; }

int32_t AgentInitCount() {
    AgentInitHold hold;
    return hold.Count();
}

}  // namespace OrvexWebAPI
