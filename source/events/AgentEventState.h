#pragma once
// The process-wide state of agent event delivery: the route table, the event
// hooks, and the outbox of payloads.
//
// An event is taken by a hook on the thread of the control it goes to: each
// page thread has its own hook, installed for that thread alone by the first
// route made there, and held by the controls of that thread that have routes.
// It is removed when the last of them has none left, whichever thread removed
// the routes (the last agent deinitialisation ends the routes of every
// page): a hook kept without a route would have nothing to deliver, and
// nothing would be left to remove it before the module goes. A hook for all
// threads would die with the thread that installed it, taking every other
// page's events along, and would run in every program of the desktop.
//
// Page threads change the routes and agent threads read them, so the routes
// and the hooks are guarded by one lock, held for the table operation and the
// hooks' install or removal only, never across a call into the agent or
// script. The payloads still waiting for a control that has no route left
// can reach no one and are freed.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "events/AgentRouteTable.h"
#include "events/EventOutbox.h"
#include "events/EventTarget.h"

namespace OrvexWebAPI {

namespace AgentEventState {

// The message that carries an agent event's outbox key as wParam.
inline constexpr UINT kAgentEventMessage = WM_USER + 43;

EventOutbox& Outbox();

// Routes name to owner, installing the calling thread's hook if it has none.
// False when the name is routed already; throws CPluginException 22 when the
// hook cannot be installed, std::bad_alloc.
bool AddAppRoute(const std::string& appName, const EventTarget* owner);
void RemoveAppRoute(const std::string& appName);
std::optional<const EventTarget*> OwnerOfApp(const std::string& appName);
std::vector<std::string> AppsOf(const EventTarget* owner);

// A third-generation registration's key, installing the calling thread's
// hook if it has none; throws CPluginException 22 when it cannot be, std::bad_alloc.
uintptr_t AddInstanceRoute(const EventTarget* owner, const std::string& appName);
void SetInstanceId(uintptr_t key, uint32_t instanceId);
void RemoveInstanceRoute(uintptr_t key);
void RemoveInstanceRouteOf(const EventTarget* owner, uint32_t instanceId);
std::optional<AgentRouteTable::InstanceRoute> InstanceRoute(uintptr_t key);
std::vector<AgentRouteTable::InstanceRoute> InstanceRoutesOf(const EventTarget* owner);

void RemoveOwner(const EventTarget* owner);
bool OwnerHasRoutes(const EventTarget* owner);
// Every route of every control.
void Clear();

// The calling thread's hook, or the hook of the thread given.
bool HookInstalled();
bool HookInstalled(DWORD thread);

}  // namespace AgentEventState

}  // namespace OrvexWebAPI
