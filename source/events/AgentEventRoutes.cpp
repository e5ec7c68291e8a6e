#include "events/AgentEventRoutes.h"

#include "agent/ResultCodes.h"
#include "control/PluginException.h"
#include "events/AgentCallbacks.h"
#include "events/AgentEventState.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {

namespace {

constexpr char kTag[] = "pTAV:EventTemplate";
constexpr char kOutcomeTag[] = "pTAV";

void WriteCodes(JSObject& result, int32_t pluginRetCode, int32_t fnRetCode) {
    result.Property(kPluginRetCode) = JSObject(pluginRetCode);
    result.Property(kFnRetCode) = JSObject(fnRetCode);
}

// Reads the codes back out of the result, so it has to come after the work that writes them.
void LogOutcome(bool enabled, const char* tag, const char* operation, JSObject& result) {
    DebugLog(enabled, tag, "%s:%d, %d\n", operation, result.Property(kPluginRetCode).ToInt(),
             result.Property(kFnRetCode).ToInt());
}

// Thrown and not returned, so a refusal at any depth leaves the work at once and the surrounding
// wrapper turns it into codes.
[[noreturn]] void Refuse() { throw ZOR::CPluginException(RetCode::AgentEventsFailed); }

// A registration answers what was refused by its code and anything else as
// unexpected; an unregistration answers every failure as 22.
template <class Work>
void RunRegistration(JSObject& result, Work&& work) {
    try {
        work();
    } catch (const ZOR::CPluginException& refused) {
        // The function code is set to 0 too, replacing whatever an agent call had already left
        // there.
        WriteCodes(result, refused.pluginRetCode, 0);
    } catch (...) {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    }
}

template <class Work>
void RunUnregistration(JSObject& result, Work&& work) {
    try {
        work();
    } catch (...) {
        WriteCodes(result, RetCode::AgentEventsFailed, 0);
    }
}

void LogReleasing() { DebugLog(true, kTag, "%s\n", "Releasing event map"); }

void UnRegisterApp(const std::string& appName, const EventRegistrant& control, JSObject& result) {
    if (AgentEventState::OwnerOfApp(appName) != control.target) Refuse();
    control.agent.UnregisterCallback(appName.c_str(), result);
    if (!BothCodesZero(result)) return;
    LogReleasing();
    AgentEventState::RemoveAppRoute(appName);
}

void StopRegisteredInstance(const std::string& appName, const EventRegistrant& control, JSObject& result) {
    const auto row = control.instances.Find(appName);
    if (!row || !row->registered) Refuse();
    control.agent.StopInstance(row->instanceId, result);
    if (BothCodesZero(result)) ReleaseEventMap(control, row->instanceId);
}

}  // namespace

// The route is made before the agent is asked, so that an event the agent
// fires before it returns finds it; a refusal takes it away again.
void RegisterEvent(const std::string& appName, const EventRegistrant& control, JSObject& result) {
    const bool logging = control.agent.LoggingEnabled();
    DebugLog(logging, kTag, "%s\n", "RegisterEvent");
    RunRegistration(result, [&] {
        if (!AgentEventState::AddAppRoute(appName, control.target)) Refuse();
        bool registered = false;
        try {
            control.agent.RegisterCallback(appName.c_str(), CallbackEvent, result);
            registered = BothCodesZero(result);
        } catch (...) {
            AgentEventState::RemoveAppRoute(appName);
            throw;
        }
        if (!registered) AgentEventState::RemoveAppRoute(appName);
    });
    LogOutcome(logging, kOutcomeTag, "RegisterEvent", result);
}

void StartEventInstance(const std::string& appName, const EventRegistrant& control, JSObject& result) {
    const bool logging = control.agent.LoggingEnabled();
    DebugLog(logging, kTag, "%s\n", "StartInstance");
    RunRegistration(result, [&] {
        if (control.instances.Find(appName)) Refuse();
        const uintptr_t key = AgentEventState::AddInstanceRoute(control.target, appName);
        bool started = false;
        try {
            control.agent.StartInstance(appName.c_str(), CallbackEvent, reinterpret_cast<void*>(key), result);
            started = BothCodesZero(result);
            if (started)
                AgentEventState::SetInstanceId(key, static_cast<uint32_t>(result.Property("instanceID").ToInt()));
        } catch (...) {
            if (!started) AgentEventState::RemoveInstanceRoute(key);
            throw;
        }
        if (!started) AgentEventState::RemoveInstanceRoute(key);
    });
    LogOutcome(logging, kOutcomeTag, "StartInstance", result);
}

void UnRegisterEvent(const std::string& appName, const EventRegistrant& control, bool thirdGeneration, JSObject& result) {
    const bool logging = control.agent.LoggingEnabled();
    DebugLog(logging, kTag, "%s\n", "UnRegisterEvent");
    RunUnregistration(result, [&] {
        if (thirdGeneration)
            StopRegisteredInstance(appName, control, result);
        else
            UnRegisterApp(appName, control, result);
    });
    LogOutcome(logging, kTag, "UnRegisterEvent", result);
}

// On a third-generation agent the control's registered instances stop; on
// an older one its callbacks go. A registration the agent refuses to end
// keeps its route (its events still reach the control).
void UnRegisterEventsByControl(const EventRegistrant& control, bool thirdGeneration, JSObject& result) {
    if (thirdGeneration) {
        for (const auto& route : AgentEventState::InstanceRoutesOf(control.target))
            RunUnregistration(result, [&] { StopRegisteredInstance(route.appName, control, result); });
        return;
    }
    for (const std::string& appName : AgentEventState::AppsOf(control.target))
        RunUnregistration(result, [&] { UnRegisterApp(appName, control, result); });
}

void ClearEvents(const EventRegistrant& control, bool thirdGeneration) {
    DebugLog(true, kTag, "%s\n", "ClearEvents");
    if (thirdGeneration) control.instances.Clear();
    AgentEventState::Clear();
}

void ReleaseEventMap(const EventRegistrant& control, uint32_t instanceId) {
    LogReleasing();
    control.instances.RemoveInstance(instanceId);
    AgentEventState::RemoveInstanceRouteOf(control.target, instanceId);
}

void ReleaseEventMap(const EventRegistrant& control) {
    LogReleasing();
    AgentEventState::RemoveOwner(control.target);
}

}  // namespace OrvexWebAPI
