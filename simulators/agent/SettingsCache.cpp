#include "SettingsCache.h"

#include <mutex>
#include <string>

#include "SettingsWatch.h"

namespace {

// Exports run on the page's thread and on the simulator's own; the lock
// guards the watch and the settings last read, and is held only for the
// check and the read (no export's work, callback or lock runs under it).
struct Cache {
    std::mutex lock;
    SettingsWatch watch;
    std::shared_ptr<const Settings> settings;
    uint32_t reads = 0;
};

Cache& TheCache() {
    static Cache cache;
    return cache;
}

}  // namespace

std::shared_ptr<const Settings> CurrentSettings() {
    Cache& cache = TheCache();
    const std::wstring keyPath = SettingsKeyPath();
    const std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.settings || cache.settings->keyPath != keyPath || cache.watch.Changed()) {
        cache.settings.reset();
        cache.watch.Arm(keyPath);
        cache.settings = std::make_shared<const Settings>(ReadSettings(keyPath));
        ++cache.reads;
    }
    return cache.settings;
}

uint32_t SettingsReadCount() {
    Cache& cache = TheCache();
    const std::lock_guard<std::mutex> guard(cache.lock);
    return cache.reads;
}
