#pragma once
// The device's event channel: the sessions whose events are registered and
// the records queued for them, fired in order from one thread of the
// simulator. Forgetting a session's events is synchronous with its callback:
// once it returns, the callback is not entered again for that session, and a
// call in progress on another thread has returned. No lock is held while the
// callback runs.
#include <cstdint>
#include <vector>

#include "DisplaySimulatorInterface.h"

namespace ZorSimDisplay {

// count records of status and flags, the first firstDelayMs from now, each
// further one intervalMs after the one before.
struct EventSeries {
    uint32_t status;
    uint32_t flags;
    uint32_t count;
    uint32_t firstDelayMs;
    uint32_t intervalMs;
};

// Called with the device locked, so that a registration never outlives its
// session's close.
void RegisterEvents(uint32_t session, MekEventCallback callback, uint32_t window);

// Called without the device lock, after the sessions have left the device.
// A callback may forget its own session's events.
void ForgetEvents(const std::vector<uint32_t>& sessions);

// kInvalidArgument when the session has no events registered; kNoEventThread
// when the channel's thread cannot be started.
MekStatus QueueEvents(uint32_t session, const EventSeries& series);
// At the session of the last registration.
MekStatus QueueAtLastRegistration(const EventSeries& series);
// One record at once, as a device signals input; nothing without a registration.
void SignalInput(uint32_t session, uint32_t status, uint32_t flags);

}  // namespace ZorSimDisplay
