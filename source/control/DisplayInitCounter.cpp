/*
 * Keeps the process-wide display count in one atomic.
 */
#include "control/DisplayInitCounter.h"

#include <atomic>

namespace OrvexWebAPI {

namespace {
std::atomic<int32_t> g_displayInitCount{0};
}  // namespace

int32_t AddDisplayInitialisation() { return g_displayInitCount.fetch_add(1) + 1; }

// fetch_sub answers the value before, so count is subtracted again: 3 held, 2 given back, answers
// 1.
int32_t GiveBackDisplayInitialisations(int32_t count) { return g_displayInitCount.fetch_sub(count) - count; }

int32_t DisplayInitCount() { return g_displayInitCount.load(); }

}  // namespace OrvexWebAPI
