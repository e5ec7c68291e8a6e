#pragma once
// The process-wide state of agent event delivery: the route table, the one
// event hook that every control's routes share, and the outbox of payloads.
//
// Page threads change the routes and agent threads read them, so the routes
// and the hook are guarded by one lock, held for the table operation and the
// hook's install or removal only, never across a call into the agent or
// script. The hook exists exactly while some route of any control does;
// when the last route goes, the payloads still waiting can reach no one and
// are freed.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/AgentRouteTable.h"
#include "events/EventOutbox.h"

namespace OrvexWebAPI {

namespace AgentEventState {

// The message that carries an agent event's outbox key as wParam.
inline constexpr UINT kAgentEventMessage = WM_USER + 43;

EventOutbox& Outbox();

// Routes name to owner, installing the hook if none is. False when the name
// is routed already; throws CPluginException 22 when the hook cannot be
// installed.
bool AddAppRoute(const std::string& appName, const void* owner);
void RemoveAppRoute(const std::string& appName);
std::optional<const void*> OwnerOfApp(const std::string& appName);
std::vector<std::string> AppsOf(const void* owner);

// A third-generation registration's key, installing the hook if none is;
// throws CPluginException 22 when it cannot be, std::bad_alloc.
uintptr_t AddInstanceRoute(const void* owner, const std::string& appName);
void SetInstanceId(uintptr_t key, uint32_t instanceId);
void RemoveInstanceRoute(uintptr_t key);
void RemoveInstanceRouteOf(const void* owner, uint32_t instanceId);
std::optional<AgentRouteTable::InstanceRoute> InstanceRoute(uintptr_t key);
std::vector<AgentRouteTable::InstanceRoute> InstanceRoutesOf(const void* owner);

void RemoveOwner(const void* owner);
bool OwnerHasRoutes(const void* owner);
// Every route of every control.
void Clear();

bool HookInstalled();

}  // namespace AgentEventState

}  // namespace OrvexWebAPI
