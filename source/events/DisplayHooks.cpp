#include "events/DisplayHooks.h"

#include <mutex>
#include <set>

#include "framework/ModuleLock.h"
#include "framework/Owners.h"

namespace OrvexWebAPI {

namespace DisplayHooks {

namespace {

struct HookSet {
    std::mutex lock;
    std::set<const void*> holders;
    UniqueHook mouse;
    UniqueHook getMessage;
    UniqueHook callWindow;

    void RemoveAll() {
        mouse.reset();
        getMessage.reset();
        callWindow.reset();
    }
};

HookSet& Hooks() {
    static HookSet hooks;
    return hooks;
}

HHOOK InstallHook(int type, HOOKPROC procedure) { return SetWindowsHookExA(type, procedure, ModuleInstance(), 0); }

}  // namespace

void Install(const void* holder, const DisplayHookProcedures& procedures) {
    HookSet& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    hooks.holders.insert(holder);
    hooks.RemoveAll();
    hooks.mouse.reset(InstallHook(WH_MOUSE, procedures.mouse));
    hooks.getMessage.reset(InstallHook(WH_GETMESSAGE, procedures.getMessage));
    hooks.callWindow.reset(InstallHook(WH_CALLWNDPROC, procedures.callWindow));
}

void Release(const void* holder) {
    HookSet& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    if (hooks.holders.erase(holder) == 0 || !hooks.holders.empty()) return;
    hooks.RemoveAll();
}

DisplayHookHandles Handles() {
    HookSet& hooks = Hooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    return {hooks.mouse.get(), hooks.getMessage.get(), hooks.callWindow.get()};
}

}  // namespace DisplayHooks

}  // namespace OrvexWebAPI
