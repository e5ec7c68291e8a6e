// Application instances (third generation) and per-application event
// callbacks (second generation). A second TAV_RegisterEventCb for a name
// already registered is refused with kStatusAlreadyRegistered and keeps the
// first callback. Each registration with a callback gets the series of
// events the settings ask for (EventScheduler.h); SIM_FireEvents fires
// further ones on request.

#include <windows.h>

#include <iterator>
#include <type_traits>
#include <utility>

#include "AgentExports.h"
#include "EventScheduler.h"
#include "ExportCall.h"
#include "SessionOwners.h"
#include "SimulatorInterface.h"

namespace {

// Sessions name their instance only by number, so they would outlive it if they were not removed
// here. The caller holds the state's lock.
void EndSessionsOf(SimulatorState& state, uint32_t instance) {
    for (auto it = state.sessions.begin(); it != state.sessions.end();) {
        it = it->second.owner.instance == instance ? state.sessions.erase(it) : std::next(it);
    }
}

// Enters the instance first, then schedules its events, and takes the entry out again if that
// fails. A null callback is allowed and gives an instance without events.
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
    // Only read here and raised at the end, so a failed start uses up no number and the next start
    // gets the same one.
    const uint32_t id = state.nextInstance;
    PendingEvent target;
    target.instance = id;
    target.instanceCallback = callback;
    target.context = context;
    state.instances[id] = AppInstance{app, callback, context};
    if (callback != nullptr) {
        // When the settings ask for an event during registration, the callback runs inside this
        // call and sees the number before the caller's *instance is written.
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
    // The erase doubles as the test for existence, so an unknown number changes nothing else.
    if (state.instances.erase(instance) == 0) {
        return ZorSim::kStatusUnknownInstance;
    }
    // Events and sessions go under the same hold of the lock as the instance, so no other call
    // finds leftovers of it.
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
    // Copies the name, so the caller's buffer need not outlast the call although events fire
    // later.
    target.app = app;
    target.appCallback = callback;
    state.registrations[app] = callback;
    // The registration and its events stand or fall together: after a failure the name is free
    // again and a retry is not refused as a duplicate.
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
    // Without this, events still queued would go on calling a function that the application may be
    // about to unload.
    CancelAppEvents(state, app);
    return kTavOk;
}

}  // namespace

extern "C" TavStatus TAV_API TAV3_StartInstance(const char* app, TavEventCallback3 callback, void* context,
                                                uint32_t* instance) {
    // The lambda can capture by reference because RunExport calls it before returning and keeps no
    // copy.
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

namespace {

// The registration of app (when named) or of instance as an event target.
TavStatus FindTarget(const SimulatorState& state, const char* app, uint32_t instance, PendingEvent& target) {
    // A non-null app decides alone: instance is then ignored, even when the name is not
    // registered.
    if (app != nullptr) {
        const auto found = state.registrations.find(app);
        if (found == state.registrations.end()) {
            return ZorSim::kStatusNotRegistered;
        }
        target.app = app;
        target.appCallback = found->second;
        return kTavOk;
    }
    const auto found = state.instances.find(instance);
    // An instance started without a callback is answered like an unknown one, since there is
    // nothing to call.
    if (found == state.instances.end() || found->second.callback == nullptr) {
        return ZorSim::kStatusUnknownInstance;
    }
    target.instance = instance;
    target.instanceCallback = found->second.callback;
    target.context = found->second.context;
    return kTavOk;
}

// Takes the lock itself instead of going through RunExport, so the call is neither counted nor
// journalled, and the settings cannot make it fail. The target is filled from the arguments before
// the lock is taken and completed from the registration under it.
TavStatus FireEvents(const char* app, uint32_t instance, uint32_t count, const uint8_t* data, uint32_t length,
                     uint8_t source, uint32_t intervalMs, uint32_t flags) {
    // Null data with a length of 0 is allowed and fires events without data.
    if (data == nullptr && length != 0) {
        return ZorSim::kStatusInvalidArgument;
    }
    PendingEvent target;
    target.data.assign(data, data + length);
    target.source = source;
    target.remaining = count;
    target.interval = std::chrono::milliseconds(intervalMs);
    target.numbered = (flags & ZorSim::kFireNumbered) != 0;
    SimulatorState& state = State();
    std::unique_lock<std::mutex> lock(state.lock);
    if (const TavStatus missing = FindTarget(state, app, instance, target)) {
        return missing;
    }
    // Comes after the lookup, so a count of 0 tests whether the target is registered without
    // firing anything.
    if (count == 0) {
        return kTavOk;
    }
    if ((flags & ZorSim::kFireOnCallingThread) == 0) {
        // The lock is still held here, as QueueSeries requires.
        return QueueSeries(state, std::move(target));
    }
    // Callbacks may call exports that take the lock. From here on target is a private copy, so
    // ending the registration does not stop this loop, and the callback and its context must stay
    // valid until it returns.
    lock.unlock();
    // A count of 3 with an interval of 100 fires three times and sleeps twice, about 200 ms in
    // all, with no wait after the last event.
    for (; target.remaining > 0; --target.remaining, ++target.number) {
        FireEvent(target);
        if (target.remaining > 1 && intervalMs > 0) {
            Sleep(intervalMs);
        }
    }
    return kTavOk;
}

}  // namespace

extern "C" TavStatus TAV_API SIM_FireEvents(const char* app, uint32_t instance, uint32_t count, const uint8_t* data,
                                            uint32_t length, uint8_t source, uint32_t intervalMs, uint32_t flags) {
    try {
        // Copying the data can throw when memory is short, and no exception may leave an extern
        // "C" function.
        return FireEvents(app, instance, count, data, length, source, intervalMs, flags);
    } catch (...) {
        return ZorSim::kStatusInternalFault;
    }
}

// Stops the build when the definition and the pointer type declared for it differ. A lookup by
// name at run time checks no types, so a mismatch would show up only as damaged arguments.
static_assert(std::is_same_v<decltype(&SIM_FireEvents), SIM_FireEventsFn>, "SIM_FireEvents signature");
