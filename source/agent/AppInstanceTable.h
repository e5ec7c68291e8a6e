#pragma once
// A control's application instances on a third-generation agent: application
// name (exact bytes) -> the instance the agent started for it.
//
// A row is the control's only while the agent lives the life (AgentEpoch.h)
// in which the instance was started; after that it is as if it were not
// there, so that the identifier, which the agent may hand out again, is
// never used nor stopped for this control.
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
    // CurrentAgentEpoch() taken before the agent was asked to start it.
    uint32_t epoch;
};

class AppInstanceTable {
public:
    std::optional<AppInstance> Find(const std::string& appName) const;
    // Whether a row, of either kind, holds that instance.
    bool HoldsInstance(uint32_t instanceId) const;
    // Replaces a row of the same name. An instance of a life that ended
    // meanwhile is not added.
    void Add(const std::string& appName, AppInstance instance);
    // Removes the row holding that instance, if any.
    void RemoveInstance(uint32_t instanceId);
    // Removes the rows started on demand and answers their instances.
    std::vector<uint32_t> TakeStartedOnDemand();
    void Clear();
    bool Empty() const;

private:
    // Called under the lock.
    void DropEarlierLives();

    mutable std::mutex lock_;
    std::unordered_map<std::string, AppInstance> rows_;
};

}  // namespace OrvexWebAPI
