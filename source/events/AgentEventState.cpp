#include "events/AgentEventState.h"

#include <mutex>

#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "framework/ModuleLock.h"
#include "framework/Owners.h"
#include "framework/SlimLock.h"

namespace OrvexWebAPI {

LRESULT CALLBACK EventMessageHook(int code, WPARAM removal, LPARAM message);

namespace AgentEventState {

namespace {

struct State {
    SlimLock lock;
    AgentRouteTable routes;
    UniqueHook hook;
    EventOutbox outbox;
};

State& Shared() {
    static State state;
    return state;
}

// Caller holds the lock.
void InstallHook(State& state) {
    if (state.hook) return;
    state.hook.reset(SetWindowsHookExA(WH_GETMESSAGE, EventMessageHook, ModuleInstance(), 0));
    if (!state.hook) throw ZOR::CPluginException(RetCode::AgentEventsFailed);
}

// Caller holds the lock; the outbox has a lock of its own.
void RemoveHookIfUnused(State& state) {
    if (!state.routes.Empty() || !state.hook) return;
    state.hook.reset();
    state.outbox.DropAll();
}

}  // namespace

EventOutbox& Outbox() { return Shared().outbox; }

bool AddAppRoute(const std::string& appName, const void* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    if (state.routes.OwnerOfApp(appName)) return false;
    InstallHook(state);
    try {
        return state.routes.AddApp(appName, owner);
    } catch (...) {
        RemoveHookIfUnused(state);
        throw;
    }
}

void RemoveAppRoute(const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveApp(appName);
    RemoveHookIfUnused(state);
}

std::optional<const void*> OwnerOfApp(const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.OwnerOfApp(appName);
}

std::vector<std::string> AppsOf(const void* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.AppsOf(owner);
}

uintptr_t AddInstanceRoute(const void* owner, const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    InstallHook(state);
    try {
        return state.routes.AddInstance(owner, appName);
    } catch (...) {
        RemoveHookIfUnused(state);
        throw;
    }
}

void SetInstanceId(uintptr_t key, uint32_t instanceId) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.SetInstanceId(key, instanceId);
}

void RemoveInstanceRoute(uintptr_t key) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveInstance(key);
    RemoveHookIfUnused(state);
}

void RemoveInstanceRouteOf(const void* owner, uint32_t instanceId) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveInstanceOf(owner, instanceId);
    RemoveHookIfUnused(state);
}

std::optional<AgentRouteTable::InstanceRoute> InstanceRoute(uintptr_t key) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.Instance(key);
}

std::vector<AgentRouteTable::InstanceRoute> InstanceRoutesOf(const void* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.InstancesOf(owner);
}

void RemoveOwner(const void* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveOwner(owner);
    RemoveHookIfUnused(state);
}

bool OwnerHasRoutes(const void* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.OwnerHasRoutes(owner);
}

void Clear() {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.Clear();
    RemoveHookIfUnused(state);
}

bool HookInstalled() {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return static_cast<bool>(state.hook);
}

}  // namespace AgentEventState

}  // namespace OrvexWebAPI
