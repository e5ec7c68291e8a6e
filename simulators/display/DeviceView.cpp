// The exports tests read the device through.
#include <algorithm>

#include "Device.h"
#include "EventChannel.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace {

// enteredLength tells the full length even when the text is cut to fit: 70 digits give
// enteredLength 70, but 63 characters and a NUL in entered. With no last-pressed session, or one
// that is closed or shows no image, both stay empty.
void CopyEntered(const Device& device, ZorSimDisplayView& view) {
    view.enteredLength = 0;
    view.entered[0] = '\0';
    const auto found = device.sessions.find(device.lastInputSession);
    if (found == device.sessions.end() || !found->second.image) return;
    const std::string& entered = found->second.image->entered;
    view.enteredLength = static_cast<uint32_t>(entered.size());
    const size_t copied = std::min(entered.size(), sizeof view.entered - 1);
    entered.copy(view.entered, copied);
    view.entered[copied] = '\0';
}

}  // namespace

extern "C" void MEK_API ZorSimDisplayRead(ZorSimDisplayView* view) {
    if (view == nullptr) return;
    WithDevice([&](Device& device) {
        *view = device.counts;
        // These fields are worked out from the live device, so they must follow the copy of
        // counts, which overwrites the whole view.
        view->initialised = device.initialised ? 1 : 0;
        view->initHandle = device.initHandle;
        view->openSessions = static_cast<uint32_t>(device.sessions.size());
        view->shownImages = 0;
        view->registeredEvents = 0;
        for (const auto& entry : device.sessions) {
            view->shownImages += entry.second.image ? 1 : 0;
            view->registeredEvents += entry.second.eventsRegistered ? 1 : 0;
        }
        CopyEntered(device, *view);
        return 0;
    });
}

extern "C" void MEK_API ZorSimDisplayReset() {
    // The ids are taken and the device replaced under its lock, but ForgetEvents runs after that
    // lock is released: it may wait for a running callback, which could itself need the device.
    ForgetEvents(WithDevice([](Device& device) {
        std::vector<uint32_t> open = SessionIds(device);
        device = Device{};
        return open;
    }));
}
