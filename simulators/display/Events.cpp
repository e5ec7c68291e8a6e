// Event registration of a session, and the test export that fires event
// records at the last registration through the device's event channel.
#include <windows.h>

#include <cstdio>
#include <type_traits>

#include "Device.h"
#include "EventChannel.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace {

// kEventsAfterRegistrationVariable as "status,flags,count,intervalMs", or
// nothing when unset or not of that form.
void FireAfterRegistration(uint32_t session) {
    char text[64] = {};
    const DWORD length = GetEnvironmentVariableA(kEventsAfterRegistrationVariable, text, sizeof text);
    if (length == 0 || length >= sizeof text) return;
    unsigned status = 0, flags = 0, count = 0, intervalMs = 0;
    if (std::sscanf(text, "%u,%u,%u,%u", &status, &flags, &count, &intervalMs) != 4) return;
    QueueEvents(session, EventSeries{status, flags, count, intervalMs, intervalMs});
}

}  // namespace

extern "C" MekStatus MEK_API MEKRegisterEvents(uint32_t session, const uint32_t* eventMask, MekEventCallback callback,
                                               void* window) {
    if (eventMask == nullptr || callback == nullptr) return kInvalidArgument;
    if (GetEnvironmentVariableA(kRefuseEventsVariable, nullptr, 0) != 0) return kEventsRefused;
    const MekStatus status = WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        found->second.eventsRegistered = true;
        RegisterEvents(session, callback, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
        return kMekOk;
    });
    if (status == kMekOk) FireAfterRegistration(session);
    return status;
}

extern "C" MekStatus MEK_API SIM_FireDisplayEvents(uint32_t status, uint32_t flags, uint32_t count,
                                                   uint32_t intervalMs) {
    return QueueAtLastRegistration(EventSeries{status, flags, count, 0, intervalMs});
}

// Tests cast the looked-up address to this type, so a mismatch has to fail at build time.
static_assert(std::is_same_v<decltype(&SIM_FireDisplayEvents), SIM_FireDisplayEventsFn>,
              "SIM_FireDisplayEvents signature");
