/*
 * Keeps two ordered maps, one from application name to control and one from key to instance
 * registration. Lookups by name or key go straight to the entry, while questions about a control
 * scan the maps, since nothing is indexed by owner.
 */
#include "events/AgentRouteTable.h"

#include <iterator>

namespace OrvexWebAPI {

bool AgentRouteTable::AddApp(const std::string& appName, const void* owner) {
    // emplace leaves an existing entry untouched, so the first control to take a name keeps it
    // until that route is removed.
    return apps_.emplace(appName, owner).second;
}

void AgentRouteTable::RemoveApp(const std::string& appName) { apps_.erase(appName); }

std::optional<const void*> AgentRouteTable::OwnerOfApp(const std::string& appName) const {
    const auto found = apps_.find(appName);
    if (found == apps_.end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> AgentRouteTable::AppsOf(const void* owner) const {
    std::vector<std::string> names;
    for (const auto& route : apps_)
        if (route.second == owner) names.push_back(route.first);
    return names;
}

uintptr_t AgentRouteTable::AddInstance(const void* owner, const std::string& appName) {
    // Keys count up from the last one given, so a removed key does not come back at once: after 1
    // and 2, removing 2 still makes the next key 3. If the count wraps to 0, the loop steps past
    // it and past keys still in use.
    uintptr_t key = last_key_ + 1;
    while (key == 0 || instances_.count(key) != 0) ++key;
    instances_.emplace(key, InstanceRoute{owner, appName, 0});
    // Advanced after the insert, so a failed one uses up no key.
    last_key_ = key;
    return key;
}

void AgentRouteTable::SetInstanceId(uintptr_t key, uint32_t instanceId) {
    const auto found = instances_.find(key);
    if (found != instances_.end()) found->second.instanceId = instanceId;
}

void AgentRouteTable::RemoveInstance(uintptr_t key) { instances_.erase(key); }

bool AgentRouteTable::RemoveInstanceOf(const void* owner, uint32_t instanceId) {
    for (auto route = instances_.begin(); route != instances_.end(); ++route) {
        // Id 0 matches a registration still waiting for its id; of several matches the one with
        // the lowest key goes.
        if (route->second.owner == owner && route->second.instanceId == instanceId) {
            instances_.erase(route);
            return true;
        }
    }
    return false;
}

std::optional<AgentRouteTable::InstanceRoute> AgentRouteTable::Instance(uintptr_t key) const {
    const auto found = instances_.find(key);
    if (found == instances_.end()) return std::nullopt;
    return found->second;
}

std::vector<AgentRouteTable::InstanceRoute> AgentRouteTable::InstancesOf(const void* owner) const {
    std::vector<InstanceRoute> routes;
    for (const auto& route : instances_)
        if (route.second.owner == owner) routes.push_back(route.second);
    return routes;
}

void AgentRouteTable::RemoveOwner(const void* owner) {
    for (auto route = apps_.begin(); route != apps_.end();)
        route = route->second == owner ? apps_.erase(route) : std::next(route);
    for (auto route = instances_.begin(); route != instances_.end();)
        route = route->second.owner == owner ? instances_.erase(route) : std::next(route);
}

bool AgentRouteTable::OwnerHasRoutes(const void* owner) const {
    for (const auto& route : apps_)
        if (route.second == owner) return true;
    for (const auto& route : instances_)
        if (route.second.owner == owner) return true;
    return false;
}

void AgentRouteTable::Clear() {
    apps_.clear();
    instances_.clear();
}

}  // namespace OrvexWebAPI
