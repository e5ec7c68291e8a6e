// The exports tests read the device through.
#include "Device.h"
#include "Exports.h"

using namespace ZorSimDisplay;

// The stored counters are copied first, as that assignment overwrites the whole view; the fields
// worked out from the live sessions are then set on top of it.
extern "C" void MEK_API ZorSimDisplayInspect(ZorSimDisplayView* view) {
    if (view == nullptr) return;
    WithDevice([&](Device& device) {
        *view = device.counts;
        view->initialised = device.initialised ? 1 : 0;
        view->initHandle = device.initHandle;
        view->openSessions = static_cast<uint32_t>(device.sessions.size());
        view->shownImages = 0;
        view->registeredEvents = 0;
        for (const auto& entry : device.sessions) {
            view->shownImages += entry.second.image ? 1 : 0;
            view->registeredEvents += entry.second.eventsRegistered ? 1 : 0;
        }
        return 0;
    });
}

// Sessions, counters and handle numbering all start over. Images already drawn are not erased from
// their windows.
extern "C" void MEK_API ZorSimDisplayReset() {
    WithDevice([](Device& device) {
        device = Device{};
        return 0;
    });
}
