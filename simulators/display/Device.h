#pragma once
// The simulated display device: whether it is initialised, its sessions, the
// image each session shows and the layout of that image, under one lock.
// Nothing runs while the lock is held but reading and changing this state;
// drawing works on a copy.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "DisplaySimulatorInterface.h"
#include "LogoBitmap.h"
#include "display/StdImageRecord.h"

namespace ZorSimDisplay {

struct Box {
    int32_t left, top, right, bottom;
};

// One button of a PIN pad, where it was drawn: kept for hit-testing.
struct PadButton {
    char digit;
    Box box;
};

struct ShownImage {
    OrvexWebAPI::StdImageFields fields;
    // None without; the copies taken to draw share it.
    std::shared_ptr<const LogoBitmap> logo;
    Box area;                        // the image, in window client coordinates
    std::vector<PadButton> buttons;  // kinds 1 and 2
    std::string captcha;             // kind 3: the digits drawn
    std::optional<char> pressed;     // the button under the last press, until its release
    std::string entered;             // input entered on the image so far (Input.cpp)
    bool submitted = false;          // its input was submitted since it came up or was cleared
};

struct Session {
    HWND window = nullptr;
    bool eventsRegistered = false;  // the callback is the event channel's (EventChannel.h)
    std::vector<uint8_t> streamKey;  // empty until MEKSetStreamKey
    std::optional<ShownImage> image;
};

struct Device {
    bool initialised = false;
    uint32_t initHandle = 0;
    uint32_t nextInitHandle = 0x4D450001;
    uint32_t nextSession = 0x53000001;
    std::map<uint32_t, Session> sessions;
    uint32_t lastInputSession = 0;  // the session that last took a press
    ZorSimDisplayView counts{};
};

// The one device of the library and its lock (Device.cpp).
Device& TheDevice();
std::mutex& DeviceLock();

// The one place input entered on an image is added to what it holds. A PIN
// pad (kinds 1 and 2) whose record gives a length takes that many digits and
// no more; true when these digits completed its entry.
bool AppendEntered(ShownImage& image, const std::string& digits);

// The sessions' ids, for the event channel to forget once they are gone.
std::vector<uint32_t> SessionIds(const Device& device);

// Runs work with the device locked and answers what it answers.
template <class Work>
auto WithDevice(Work&& work) {
    std::lock_guard<std::mutex> guard(DeviceLock());
    return work(TheDevice());
}

}  // namespace ZorSimDisplay
