#pragma once
// Which control an agent event goes to: by application name (second
// generation) or by the registration a third-generation instance was started
// with. A control is named by its identity only and never reached through
// it, so that an agent thread holding a route can never touch a control that
// is going.
//
// A third-generation registration gets its key before the agent starts the
// instance and hands the key to the agent as the callback's context: an
// event that comes before the start returns finds its route, and no control
// is read on the agent's thread to learn the application's name.
//
// Not locked: AgentEventState guards the one table of the process.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace OrvexWebAPI {

class AgentRouteTable {
public:
    struct InstanceRoute {
        const void* owner = nullptr;
        std::string appName;
        uint32_t instanceId = 0;  // 0 until the agent answered the start
    };

    // False when the name is routed already.
    bool AddApp(const std::string& appName, const void* owner);
    void RemoveApp(const std::string& appName);
    std::optional<const void*> OwnerOfApp(const std::string& appName) const;
    // The names routed to owner, in name order.
    std::vector<std::string> AppsOf(const void* owner) const;

    // A new key, never 0. Throws std::bad_alloc.
    uintptr_t AddInstance(const void* owner, const std::string& appName);
    void SetInstanceId(uintptr_t key, uint32_t instanceId);
    void RemoveInstance(uintptr_t key);
    // owner's route for that instance, removed; false when there is none.
    bool RemoveInstanceOf(const void* owner, uint32_t instanceId);
    std::optional<InstanceRoute> Instance(uintptr_t key) const;
    // owner's instance routes, in the order they were made.
    std::vector<InstanceRoute> InstancesOf(const void* owner) const;

    // Every route of owner.
    void RemoveOwner(const void* owner);
    bool OwnerHasRoutes(const void* owner) const;
    bool Empty() const { return apps_.empty() && instances_.empty(); }
    void Clear();

private:
    std::map<std::string, const void*> apps_;
    std::map<uintptr_t, InstanceRoute> instances_;
    uintptr_t last_key_ = 0;
};

}  // namespace OrvexWebAPI
