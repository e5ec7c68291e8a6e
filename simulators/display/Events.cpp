// Event registration of a session.
#include "Device.h"
#include "Exports.h"

using namespace ZorSimDisplay;

extern "C" MekStatus MEK_API MEKRegisterEvents(uint32_t session, const uint32_t* eventMask, MekEventCallback callback,
                                               void*) {
    if (eventMask == nullptr || callback == nullptr) return kInvalidArgument;
    if (GetEnvironmentVariableA(kRefuseEventsVariable, nullptr, 0) != 0) return kEventsRefused;
    return WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        found->second.eventsRegistered = true;
        found->second.callback = callback;
        return kMekOk;
    });
}
