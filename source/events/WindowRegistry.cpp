#include "events/WindowRegistry.h"

#include <mutex>
#include <unordered_map>

namespace OrvexWebAPI {

namespace WindowRegistry {

namespace {

constexpr size_t kInitialBuckets = 8;

struct Tables {
    std::mutex lock;
    std::unordered_map<HWND, CzorPlugin*> ControlsByWindow{kInitialBuckets};
    std::unordered_map<HWND, HWND> WindowsByParent{kInitialBuckets};
};

Tables& Registry() {
    static Tables tables;
    return tables;
}

}  // namespace

void Enter(HWND window, HWND parent, CzorPlugin* control) {
    Tables& tables = Registry();
    std::lock_guard<std::mutex> guard(tables.lock);
    tables.ControlsByWindow[window] = control;
    if (parent == nullptr) return;
    try {
        tables.WindowsByParent[parent] = window;
    } catch (...) {
        // Both entries or neither: the caller has no window to leave with.
        tables.ControlsByWindow.erase(window);
        throw;
    }
}

void Leave(HWND window, const CzorPlugin* control) {
    Tables& tables = Registry();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto own = tables.ControlsByWindow.find(window);
    if (own == tables.ControlsByWindow.end() || own->second != control) return;
    tables.ControlsByWindow.erase(own);
    for (auto entry = tables.WindowsByParent.begin(); entry != tables.WindowsByParent.end();) {
        if (entry->second == window)
            entry = tables.WindowsByParent.erase(entry);
        else
            ++entry;
    }
}

CzorPlugin* ControlOfWindow(HWND window) {
    Tables& tables = Registry();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto found = tables.ControlsByWindow.find(window);
    return found == tables.ControlsByWindow.end() ? nullptr : found->second;
}

HWND WindowOfParent(HWND parent) {
    Tables& tables = Registry();
    std::lock_guard<std::mutex> guard(tables.lock);
    const auto found = tables.WindowsByParent.find(parent);
    return found == tables.WindowsByParent.end() ? nullptr : found->second;
}

}  // namespace WindowRegistry

}  // namespace OrvexWebAPI
