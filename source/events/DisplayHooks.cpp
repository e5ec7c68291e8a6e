/*
 * Keeps a set of three hooks per thread together with the controls holding it. Install records the
 * holder first and then replaces the hooks; Release takes the holder out of whichever sets name
 * it, and erasing a set that has become empty removes its hooks. Handles copies the handles out
 * under the same lock.
 */
#include "events/DisplayHooks.h"

#include <map>
#include <mutex>
#include <set>

#include "framework/ModuleLock.h"
#include "framework/Owners.h"
#include "framework/SlimLock.h"

namespace OrvexWebAPI {

namespace DisplayHooks {

namespace {

struct ThreadSet {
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

struct HookSets {
    SlimLock lock;
    std::map<DWORD, ThreadSet> threads;
};

HookSets& Sets() {
    static HookSets sets;
    return sets;
}

HHOOK InstallHook(int type, HOOKPROC procedure, DWORD thread) {
    return SetWindowsHookExA(type, procedure, ModuleInstance(), thread);
}

}  // namespace

void Install(const void* holder, const DisplayHookProcedures& procedures) {
    HookSets& sets = Sets();
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<SlimLock> guard(sets.lock);
    // Makes an empty entry on first use; the catch below takes it out again if the holder cannot
    // be stored, so no set stays without a holder.
    ThreadSet& set = sets.threads[thread];
    try {
        set.holders.insert(holder);
    } catch (...) {
        if (set.holders.empty()) sets.threads.erase(thread);
        throw;
    }
    // The old hooks go first because the new hook is installed before reset lets go of the old
    // handle: without this, both would be in place for a moment.
    set.RemoveAll();
    set.mouse.reset(InstallHook(WH_MOUSE, procedures.mouse, thread));
    set.getMessage.reset(InstallHook(WH_GETMESSAGE, procedures.getMessage, thread));
    set.callWindow.reset(InstallHook(WH_CALLWNDPROC, procedures.callWindow, thread));
}

// A control lets go on its own thread; a set of another thread is looked at
// too, so that no hook is left behind whichever thread the release runs on.
void Release(const void* holder) {
    HookSets& sets = Sets();
    std::lock_guard<SlimLock> guard(sets.lock);
    for (auto entry = sets.threads.begin(); entry != sets.threads.end();) {
        ThreadSet& set = entry->second;
        // erase answers 0 for a control that is not a holder, so a second release changes nothing.
        if (set.holders.erase(holder) != 0 && set.holders.empty())
            entry = sets.threads.erase(entry);
        else
            ++entry;
    }
}

DisplayHookHandles Handles() { return Handles(GetCurrentThreadId()); }

DisplayHookHandles Handles(DWORD thread) {
    HookSets& sets = Sets();
    std::lock_guard<SlimLock> guard(sets.lock);
    const auto found = sets.threads.find(thread);
    if (found == sets.threads.end()) return {nullptr, nullptr, nullptr};
    const ThreadSet& set = found->second;
    return {set.mouse.get(), set.getMessage.get(), set.callWindow.get()};
}

}  // namespace DisplayHooks

}  // namespace OrvexWebAPI
