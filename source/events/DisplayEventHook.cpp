#include "events/DisplayEventHook.h"

#include <map>
#include <mutex>
#include <set>

#include "events/DeliveryTurns.h"
#include "events/DisplayEvents.h"
#include "events/WindowRegistry.h"
#include "framework/ModuleLock.h"
#include "framework/Owners.h"
#include "framework/SlimLock.h"

namespace OrvexWebAPI {

// The control is held counted for the call: its function may let go of the
// last reference to it.
void DeliverDisplayEvent(HWND window) noexcept {
    try {
        const ControlRef control = WindowRegistry::ControlOfWindow(window);
        if (!control) return;
        JSObject event;
        event.Property("callback") = JSObject(0);
        control->DeliverDisplayEvent(event);
    } catch (...) {
        // Memory exhausted: this event is dropped.
    }
}

namespace {

// A peek that leaves the message queued sees it again when it is removed:
// the event is delivered once, at the removal. A message that no display
// event posted (another program's) calls nothing.
LRESULT CALLBACK DisplayEventMessageHook(int code, WPARAM removal, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && message != nullptr && message->message == kDisplayEventMessage &&
        removal == PM_REMOVE && TakeDisplayEvent(message->hwnd, message->wParam)) {
        const HWND window = message->hwnd;
        if (DeliveryTurns::Busy())
            DeliveryTurns::HoldBack(window);
        else
            DeliveryTurns::Run([window] { DeliverDisplayEvent(window); });
    }
    return CallNextHookEx(nullptr, code, removal, lParam);
}

struct ThreadHook {
    UniqueHook hook;
    std::set<const void*> holders;
};

struct Hooks {
    SlimLock lock;
    std::map<DWORD, ThreadHook> threads;
};

Hooks& Shared() {
    static Hooks hooks;
    return hooks;
}

}  // namespace

namespace DisplayEventHook {

bool Hold(const void* holder) {
    Hooks& hooks = Shared();
    const DWORD thread = GetCurrentThreadId();
    std::lock_guard<SlimLock> guard(hooks.lock);
    ThreadHook& entry = hooks.threads[thread];
    try {
        entry.holders.insert(holder);
    } catch (...) {
        if (entry.holders.empty()) hooks.threads.erase(thread);
        throw;
    }
    if (!entry.hook)
        entry.hook.reset(SetWindowsHookExA(WH_GETMESSAGE, DisplayEventMessageHook, ModuleInstance(), thread));
    return static_cast<bool>(entry.hook);
}

void Release(const void* holder) {
    Hooks& hooks = Shared();
    std::lock_guard<SlimLock> guard(hooks.lock);
    for (auto entry = hooks.threads.begin(); entry != hooks.threads.end();) {
        ThreadHook& hook = entry->second;
        if (hook.holders.erase(holder) != 0 && hook.holders.empty())
            entry = hooks.threads.erase(entry);
        else
            ++entry;
    }
}

}  // namespace DisplayEventHook

}  // namespace OrvexWebAPI
