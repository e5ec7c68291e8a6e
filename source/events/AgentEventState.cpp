#include "events/AgentEventState.h"

#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "control/PluginException.h"
#include "control/PluginRetCode.h"
#include "events/WindowRegistry.h"
#include "framework/ModuleLock.h"
#include "framework/Owners.h"
#include "framework/SlimLock.h"

namespace OrvexWebAPI {

LRESULT CALLBACK EventMessageHook(int code, WPARAM removal, LPARAM message);

namespace AgentEventState {

namespace {

// A page thread's hook and the controls of that thread that hold it.
struct ThreadHook {
    UniqueHook hook;
    std::set<const EventTarget*> owners;
};

struct State {
    SlimLock lock;
    AgentRouteTable routes;
    std::map<DWORD, ThreadHook> hooks;
    EventOutbox outbox;
};

State& Shared() {
    static State state;
    return state;
}

// Caller holds the lock. From here on owner holds the calling thread's hook;
// a caller that fails before routing owner gives it back.
void HoldHook(State& state, const EventTarget* owner) {
    const DWORD thread = GetCurrentThreadId();
    auto found = state.hooks.find(thread);
    if (found == state.hooks.end()) {
        UniqueHook hook(SetWindowsHookExA(WH_GETMESSAGE, EventMessageHook, ModuleInstance(), thread));
        if (!hook) throw ZOR::CPluginException(RetCode::AgentEventsFailed);
        found = state.hooks.emplace(thread, ThreadHook{std::move(hook), {}}).first;
    }
    found->second.owners.insert(owner);
}

// Caller holds the lock; the window registry and the outbox have locks of
// their own and reach nothing here.
void DropPayloadsOf(State& state, const EventTarget* owner) {
    const HWND window = WindowRegistry::WindowOfControl(owner);
    if (window != nullptr) state.outbox.DropWindow(window);
}

// Caller holds the lock. Owners without a route let go of their thread's
// hook, and a hook that no one holds is removed.
void ReleaseUnusedHooks(State& state) {
    for (auto entry = state.hooks.begin(); entry != state.hooks.end();) {
        std::set<const EventTarget*>& owners = entry->second.owners;
        for (auto owner = owners.begin(); owner != owners.end();) {
            if (state.routes.OwnerHasRoutes(*owner)) {
                ++owner;
                continue;
            }
            DropPayloadsOf(state, *owner);
            owner = owners.erase(owner);
        }
        entry = owners.empty() ? state.hooks.erase(entry) : std::next(entry);
    }
    if (state.routes.Empty()) state.outbox.DropAll();
}

}  // namespace

EventOutbox& Outbox() { return Shared().outbox; }

bool AddAppRoute(const std::string& appName, const EventTarget* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    if (state.routes.OwnerOfApp(appName)) return false;
    try {
        HoldHook(state, owner);
        return state.routes.AddApp(appName, owner);
    } catch (...) {
        ReleaseUnusedHooks(state);
        throw;
    }
}

void RemoveAppRoute(const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveApp(appName);
    ReleaseUnusedHooks(state);
}

std::optional<const EventTarget*> OwnerOfApp(const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    const auto owner = state.routes.OwnerOfApp(appName);
    if (!owner) return std::nullopt;
    return static_cast<const EventTarget*>(*owner);
}

std::vector<std::string> AppsOf(const EventTarget* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.AppsOf(owner);
}

uintptr_t AddInstanceRoute(const EventTarget* owner, const std::string& appName) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    try {
        HoldHook(state, owner);
        return state.routes.AddInstance(owner, appName);
    } catch (...) {
        ReleaseUnusedHooks(state);
        throw;
    }
}

void SetInstanceId(uintptr_t key, uint32_t instanceId) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    // A key whose route has been removed in the meantime is ignored, and no holder changes.
    state.routes.SetInstanceId(key, instanceId);
}

void RemoveInstanceRoute(uintptr_t key) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveInstance(key);
    ReleaseUnusedHooks(state);
}

void RemoveInstanceRouteOf(const EventTarget* owner, uint32_t instanceId) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveInstanceOf(owner, instanceId);
    ReleaseUnusedHooks(state);
}

std::optional<AgentRouteTable::InstanceRoute> InstanceRoute(uintptr_t key) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.Instance(key);
}

std::vector<AgentRouteTable::InstanceRoute> InstanceRoutesOf(const EventTarget* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.InstancesOf(owner);
}

void RemoveOwner(const EventTarget* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    state.routes.RemoveOwner(owner);
    ReleaseUnusedHooks(state);
}

bool OwnerHasRoutes(const EventTarget* owner) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.routes.OwnerHasRoutes(owner);
}

void Clear() {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    // With the table empty the sweep finds no route for any holder, so the hooks of all threads
    // go.
    state.routes.Clear();
    ReleaseUnusedHooks(state);
}

bool HookInstalled() { return HookInstalled(GetCurrentThreadId()); }

bool HookInstalled(DWORD thread) {
    State& state = Shared();
    std::lock_guard<SlimLock> hold(state.lock);
    return state.hooks.count(thread) != 0;
}

}  // namespace AgentEventState

}  // namespace OrvexWebAPI
