// Initialisation, sessions, version and status texts of the simulated device.
#include <cwchar>

#include "Device.h"
#include "Drawing.h"
#include "EventChannel.h"
#include "Exports.h"

using namespace ZorSimDisplay;

namespace {

// Version 2.4.0.17: major, minor, release and build, a byte each.
constexpr uint32_t kVersion = 0x02040011;
// The second word of a session request must hold this value; another one is refused as an invalid
// argument before the device's state is looked at.
constexpr uint32_t kSessionMarker = 0xFFFF;

const wchar_t* StatusText(MekStatus status) {
    switch (status) {
        case kMekOk: return L"Success";
        case kInvalidArgument: return L"Invalid argument: a required pointer is null";
        case kNotInitialised: return L"The secure display is not initialised";
        case kUnknownInitHandle: return L"Unknown initialisation handle";
        case kUnknownSession: return L"Unknown session: it was never opened or has been closed";
        case kNoSuchImage: return L"No image of that id is shown in this session";
        case kMalformedRecord:
            return L"Malformed image record: it must be 50 bytes long, or 50 bytes followed by exactly "
                   L"logo width \u00D7 logo height \u00D7 3 bytes of logo pixels";
        case kWindowGone: return L"The session's window does not exist";
        case kUnsupportedImageKind: return L"Unsupported image kind: 1 and 2 are PIN pads, 3 is a captcha";
        case kEventsRefused: return L"The device's event channel refused the registration";
        case kBufferTooSmall: return L"The buffer is too small: the length needed was set";
        case kNoStreamKey: return L"No stream key is set for this session";
        case kMalformedFrame:
            return L"Malformed frame: 4 bytes of width and height, then exactly width \u00D7 height \u00D7 3 bytes of "
                   L"pixels, masked with the session's stream key";
        case kNoEventThread: return L"The device could not start firing events";
        case kEntryCancelled: return L"The user cancelled the entry";
        case kMekSessionUsable: return L"A session for this window is already open; it is used";
        default: return nullptr;
    }
}

// The sessions closed, for their events to be forgotten.
std::vector<uint32_t> EraseAll(Device& device) {
    for (auto& entry : device.sessions)
        if (entry.second.image) EraseImage(entry.second.window, entry.second.image->area);
    std::vector<uint32_t> closed = SessionIds(device);
    device.sessions.clear();
    return closed;
}

}  // namespace

// Initialising again while initialised hands out the same handle, so callers share one
// initialisation.
extern "C" MekStatus MEK_API MEKInit(uint32_t, const char*, uint32_t* initHandle) {
    if (initHandle == nullptr) return kInvalidArgument;
    return WithDevice([&](Device& device) {
        if (!device.initialised) {
            device.initialised = true;
            // The counter is not reset by MEKDeInit, so the next initialisation gets a new number
            // and a handle kept from the previous one is refused as unknown.
            device.initHandle = device.nextInitHandle++;
        }
        // Repeated calls count as well, whereas deInitCalls counts only the calls that ended an
        // initialisation.
        ++device.counts.initCalls;
        *initHandle = device.initHandle;
        return kMekOk;
    });
}

// Events are forgotten once the lock is let go: a callback in progress may
// call the device.
extern "C" MekStatus MEK_API MEKDeInit(uint32_t initHandle) {
    std::vector<uint32_t> closed;
    const MekStatus status = WithDevice([&](Device& device) {
        device.counts.lastDeInitHandle = initHandle;
        if (!device.initialised) return kNotInitialised;
        if (initHandle != device.initHandle) return kUnknownInitHandle;
        closed = EraseAll(device);
        device.initialised = false;
        device.initHandle = 0;
        ++device.counts.deInitCalls;
        return kMekOk;
    });
    ForgetEvents(closed);
    return status;
}

// The request is three words: the window handle, the marker and the initialisation handle. The
// window travels as 32 bits and is widened to pointer size here.
extern "C" MekStatus MEK_API MEKEstablishSession(const uint32_t* request, uint32_t* session) {
    if (request == nullptr || session == nullptr || request[1] != kSessionMarker) return kInvalidArgument;
    const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(request[0]));
    return WithDevice([&](Device& device) {
        if (!device.initialised) return kNotInitialised;
        if (request[2] != device.initHandle) return kUnknownInitHandle;
        if (!IsWindow(window)) return kWindowGone;
        // A window has at most one session. Asking again returns the open session's number with
        // kMekSessionUsable, so a caller must take that status, like kMekOk, as having a session
        // to use.
        for (const auto& entry : device.sessions) {
            if (entry.second.window != window) continue;
            *session = entry.first;
            return kMekSessionUsable;
        }
        *session = device.nextSession++;
        // Indexing creates the entry, with no image, no stream key and the other defaults of a
        // Session.
        device.sessions[*session].window = window;
        return kMekOk;
    });
}

extern "C" MekStatus MEK_API MEKCloseSession(uint32_t session) {
    const MekStatus status = WithDevice([&](Device& device) {
        const auto found = device.sessions.find(session);
        if (found == device.sessions.end()) return kUnknownSession;
        if (found->second.image) EraseImage(found->second.window, found->second.image->area);
        device.sessions.erase(found);
        return kMekOk;
    });
    if (status == kMekOk) ForgetEvents({session});
    return status;
}

extern "C" MekStatus MEK_API MEKGetVersion(uint32_t* version) {
    if (version == nullptr) return kInvalidArgument;
    *version = kVersion;
    return kMekOk;
}

// The capacity counts wide characters, not bytes. An unknown status is still a success for this
// call: the buffer then reads "Unknown status" and the number.
extern "C" MekStatus MEK_API MEKStatusToString(wchar_t* buffer, uint32_t capacity, MekStatus status) {
    if (buffer == nullptr || capacity == 0) return kInvalidArgument;
    const wchar_t* text = StatusText(status);
    if (text == nullptr) {
        std::swprintf(buffer, capacity, L"Unknown status %d", status);
        return kMekOk;
    }
    // The text goes through %ls so that it is never read as a format itself.
    std::swprintf(buffer, capacity, L"%ls", text);
    return kMekOk;
}
