#include "agent/AgentEpoch.h"

#include <atomic>

namespace OrvexWebAPI {

namespace {
std::atomic<uint32_t> g_epoch{0};
}  // namespace

uint32_t CurrentAgentEpoch() { return g_epoch.load(); }

void EndAgentEpoch() { g_epoch.fetch_add(1); }

}  // namespace OrvexWebAPI
