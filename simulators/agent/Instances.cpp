// Application instances (third generation) and per-application event
// callbacks (second generation). A second TAV_RegisterEventCb for a name
// already registered is refused with kStatusAlreadyRegistered and keeps the
// first callback. Each registration with a callback gets the series of
// events the settings ask for (EventScheduler.h).

#include <iterator>
#include <utility>

#include "AgentExports.h"
#include "EventScheduler.h"
#include "ExportCall.h"
#include "SessionOwners.h"

namespace {

void EndSessionsOf(SimulatorState& state, uint32_t instance) {
    for (auto it = state.sessions.begin(); it != state.sessions.end();) {
        it = it->second.owner.instance == instance ? state.sessions.erase(it) : std::next(it);
    }
}

TavStatus StartInstance(ExportCall& call, const char* app, TavEventCallback3 callback, void* context,
                        uint32_t* instance) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (const TavStatus refused = call.RequireThirdGeneration()) {
        return refused;
    }
    if (!IsNamed(app) || instance == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    SimulatorState& state = call.Device();
    const uint32_t id = state.nextInstance;
    PendingEvent target;
    target.instance = id;
    target.instanceCallback = callback;
    target.context = context;
    state.instances[id] = AppInstance{app, callback, context};
    if (callback != nullptr) {
        if (const TavStatus failed = ScheduleEvents(state, call.Configured(), std::move(target))) {
            state.instances.erase(id);
            return failed;
        }
    }
    ++state.nextInstance;
    *instance = id;
    call.Output("instance", id);
    return kTavOk;
}

TavStatus StopInstance(ExportCall& call, uint32_t instance) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (const TavStatus refused = call.RequireThirdGeneration()) {
        return refused;
    }
    SimulatorState& state = call.Device();
    if (state.instances.erase(instance) == 0) {
        return ZorSim::kStatusUnknownInstance;
    }
    CancelInstanceEvents(state, instance);
    EndSessionsOf(state, instance);
    return kTavOk;
}

TavStatus RegisterCallback(ExportCall& call, const char* app, TavEventCallback2 callback) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (!IsNamed(app) || callback == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    SimulatorState& state = call.Device();
    if (state.registrations.count(app) != 0) {
        return ZorSim::kStatusAlreadyRegistered;
    }
    PendingEvent target;
    target.app = app;
    target.appCallback = callback;
    state.registrations[app] = callback;
    if (const TavStatus failed = ScheduleEvents(state, call.Configured(), std::move(target))) {
        state.registrations.erase(app);
        return failed;
    }
    return kTavOk;
}

TavStatus UnregisterCallback(ExportCall& call, const char* app) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (!IsNamed(app)) {
        return ZorSim::kStatusInvalidArgument;
    }
    SimulatorState& state = call.Device();
    if (state.registrations.erase(app) == 0) {
        return ZorSim::kStatusNotRegistered;
    }
    CancelAppEvents(state, app);
    return kTavOk;
}

}  // namespace

extern "C" TavStatus TAV_API TAV3_StartInstance(const char* app, TavEventCallback3 callback, void* context,
                                                uint32_t* instance) {
    return RunExport(
        "TAV3_StartInstance",
        {ArgText("app", app), ArgPresence("callback", callback != nullptr), ArgPresence("context", context != nullptr)},
        [&](ExportCall& call) { return StartInstance(call, app, callback, context, instance); });
}

extern "C" TavStatus TAV_API TAV3_StopInstance(uint32_t instance) {
    return RunExport("TAV3_StopInstance", {ArgNumber("instance", instance)},
                     [&](ExportCall& call) { return StopInstance(call, instance); });
}

extern "C" TavStatus TAV_API TAV_RegisterEventCb(const char* app, TavEventCallback2 callback) {
    return RunExport("TAV_RegisterEventCb", {ArgText("app", app), ArgPresence("callback", callback != nullptr)},
                     [&](ExportCall& call) { return RegisterCallback(call, app, callback); });
}

extern "C" TavStatus TAV_API TAV_UnregisterEventCb(const char* app) {
    return RunExport("TAV_UnregisterEventCb", {ArgText("app", app)},
                     [&](ExportCall& call) { return UnregisterCallback(call, app); });
}
