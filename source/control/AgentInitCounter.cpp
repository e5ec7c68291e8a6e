/*
 * Keeps one atomic count of agent initialisations, shared by all callers; both changes answer the
 * count after them.
 */
#include "control/AgentInitCounter.h"

#include <atomic>

namespace OrvexWebAPI {

namespace {
std::atomic<int32_t> g_initCount{0};
}  // namespace

// fetch_add answers the old value, hence the added 1.
int32_t AddAgentInitialisation() { return g_initCount.fetch_add(1) + 1; }

int32_t GiveBackAgentInitialisations(int32_t count) { return g_initCount.fetch_sub(count) - count; }

int32_t AgentInitCount() { return g_initCount.load(); }

}  // namespace OrvexWebAPI
