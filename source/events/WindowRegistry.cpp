#include "events/WindowRegistry.h"

#include <mutex>
#include <unordered_map>

#include "framework/SlimLock.h"

namespace OrvexWebAPI {

namespace WindowRegistry {

namespace {

constexpr size_t kInitialBuckets = 8;

struct ControlEntry {
    EventTarget* control;
    DWORD thread;
};

struct Tables {
    SlimLock lock;
    std::unordered_map<HWND, ControlEntry> ControlsByWindow{kInitialBuckets};
    std::unordered_map<HWND, HWND> WindowsByParent{kInitialBuckets};
};

// Built by the first caller; C++ makes other threads wait until a local static is initialized.
Tables& Registry() {
    static Tables tables;
    return tables;
}

// The reference is taken under the lock, before Leave can drop the entry.
ControlRef CountedControl(const Tables& tables, HWND window) {
    const auto found = tables.ControlsByWindow.find(window);
    if (found == tables.ControlsByWindow.end() || found->second.thread != GetCurrentThreadId()) return ControlRef();
    return ControlRef(found->second.control);
}

}  // namespace

void Enter(HWND window, HWND parent, EventTarget* control) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    tables.ControlsByWindow[window] = ControlEntry{control, GetCurrentThreadId()};
    if (parent == nullptr) return;
    try {
        tables.WindowsByParent[parent] = window;
    } catch (...) {
        // Both entries or neither: the caller has no window to leave with.
        tables.ControlsByWindow.erase(window);
        throw;
    }
}

void Leave(HWND window, const EventTarget* control) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    const auto own = tables.ControlsByWindow.find(window);
    if (own == tables.ControlsByWindow.end() || own->second.control != control) return;
    tables.ControlsByWindow.erase(own);
    for (auto entry = tables.WindowsByParent.begin(); entry != tables.WindowsByParent.end();) {
        if (entry->second == window)
            entry = tables.WindowsByParent.erase(entry);
        else
            ++entry;
    }
}

ControlRef ControlOfWindow(HWND window) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    return CountedControl(tables, window);
}

ControlRef ControlOfWindowOrParent(HWND window) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    // A window with an entry of its own is settled here: on a foreign thread the answer is none,
    // without trying it as a parent.
    if (tables.ControlsByWindow.count(window) != 0) return CountedControl(tables, window);
    const auto child = tables.WindowsByParent.find(window);
    if (child == tables.WindowsByParent.end()) return ControlRef();
    return CountedControl(tables, child->second);
}

HWND WindowOfParent(HWND parent) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    const auto found = tables.WindowsByParent.find(parent);
    return found == tables.WindowsByParent.end() ? nullptr : found->second;
}

HWND WindowOfControl(const EventTarget* control) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    for (const auto& entry : tables.ControlsByWindow)
        if (entry.second.control == control) return entry.first;
    return nullptr;
}

bool Holds(HWND window) {
    Tables& tables = Registry();
    std::lock_guard<SlimLock> guard(tables.lock);
    return tables.ControlsByWindow.count(window) != 0;
}

}  // namespace WindowRegistry

}  // namespace OrvexWebAPI
