#pragma once
// A control's application instances on a third-generation agent: application
// name (exact bytes) -> the instance the agent started for it.
//
// The page's thread changes the table; the agent's event callback reads it on
// the agent's own thread, so every access holds the table's lock.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace OrvexWebAPI {

struct AppInstance {
    uint32_t instanceId;
    // Started with an event callback by the event registration, not on demand.
    bool registered;
};

class AppInstanceTable {
public:
    std::optional<AppInstance> Find(const std::string& appName) const;
    // Whether a row, of either kind, holds that instance.
    bool HoldsInstance(uint32_t instanceId) const;
    // Replaces a row of the same name.
    void Add(const std::string& appName, AppInstance instance);
    // Removes the row holding that instance, if any.
    void RemoveInstance(uint32_t instanceId);
    // Removes the rows started on demand and answers their instances.
    std::vector<uint32_t> TakeStartedOnDemand();
    void Clear();
    bool Empty() const;

private:
    mutable std::mutex lock_;
    std::unordered_map<std::string, AppInstance> rows_;
};

}  // namespace OrvexWebAPI
