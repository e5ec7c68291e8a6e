// The simulator's own exports for tests (SimulatorInterface.h). They are not
// counted or journaled and ignore injected failures.

#include <mutex>
#include <type_traits>

#include "SettingsCache.h"
#include "SimulatorInterface.h"
#include "SimulatorState.h"

extern "C" uint32_t TAV_API SIM_CallCount(const char* exportName) {
    if (exportName == nullptr) {
        return 0;
    }
    try {
        SimulatorState& state = State();
        const std::lock_guard<std::mutex> guard(state.lock);
        const auto found = state.callCounts.find(exportName);
        return found == state.callCounts.end() ? 0 : found->second;
    } catch (...) {
        return 0;
    }
}

extern "C" void TAV_API SIM_Reset() {
    try {
        SimulatorState& state = State();
        const std::lock_guard<std::mutex> guard(state.lock);
        ResetState(state);
    } catch (...) {
        // Nothing was changed: the lock could not be taken.
    }
}

extern "C" uint32_t TAV_API SIM_SettingsReadCount() {
    try {
        return SettingsReadCount();
    } catch (...) {
        return 0;
    }
}

static_assert(std::is_same_v<decltype(&SIM_CallCount), SIM_CallCountFn>, "SIM_CallCount signature");
static_assert(std::is_same_v<decltype(&SIM_Reset), SIM_ResetFn>, "SIM_Reset signature");
static_assert(std::is_same_v<decltype(&SIM_SettingsReadCount), SIM_SettingsReadCountFn>,
              "SIM_SettingsReadCount signature");
