#pragma once
// Events fired later from the simulator's own thread. The thread runs while
// events are queued and holds a reference on the library meanwhile, so that
// unloading the library never pulls code from under it. An event already
// under way when its registration ends still completes; none starts after.

#include <cstdint>
#include <string>

#include "SettingsReader.h"
#include "SimulatorState.h"

// Queues the series of events the settings ask for (none when EventCount is
// 0) for the target named in `target` and starts the thread if needed; with
// EventDuringRegistration the first is fired here, on the calling thread.
// kTavOk, or kStatusInternalFault with nothing queued when memory or a
// thread is lacking; throws nothing. Caller holds the state's lock.
TavStatus ScheduleEvents(SimulatorState& state, const Settings& settings, PendingEvent target);

// Queues target as it is (its data, source, count and interval), the first
// event due at once. Same answers as ScheduleEvents. Caller holds the lock.
TavStatus QueueSeries(SimulatorState& state, PendingEvent target);

// Fires one event of target on the calling thread, which holds no lock.
void FireEvent(const PendingEvent& target);

// Drop the events still queued for one target. Caller holds the lock.
void CancelAppEvents(SimulatorState& state, const std::string& app);
void CancelInstanceEvents(SimulatorState& state, uint32_t instance);
