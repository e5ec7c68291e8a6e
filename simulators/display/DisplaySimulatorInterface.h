#pragma once
// What the display simulator offers beyond the library's own entry points:
// its status values and the exports tests look up with GetProcAddress.
#include <cstdint>

#include "display/DisplayLibrary.h"

namespace ZorSimDisplay {

// Statuses besides kMekOk and kMekSessionUsable (README.md lists their texts).
inline constexpr MekStatus kInvalidArgument = 1;       // a null pointer where one is needed
inline constexpr MekStatus kNotInitialised = 2;        // MEKInit not called, or MEKDeInit since
inline constexpr MekStatus kUnknownInitHandle = 3;     // not the handle MEKInit gave
inline constexpr MekStatus kUnknownSession = 4;        // never opened, or closed
inline constexpr MekStatus kNoSuchImage = 5;           // no image of that id in the session
inline constexpr MekStatus kMalformedRecord = 6;       // not a standard image record
inline constexpr MekStatus kWindowGone = 7;            // the session's window does not exist (any more)
inline constexpr MekStatus kUnsupportedImageKind = 8;  // a record of a kind other than 1, 2 or 3
inline constexpr MekStatus kEventsRefused = 9;         // MEKRegisterEvents while kRefuseEventsVariable is set
inline constexpr MekStatus kBufferTooSmall = 10;       // the length needed was set instead
inline constexpr MekStatus kNoStreamKey = 11;          // MEKSubmitFrame before MEKSetStreamKey
inline constexpr MekStatus kMalformedFrame = 12;       // not a frame of the device's format (RemoteFrame.h)
inline constexpr MekStatus kNoEventThread = 13;        // SIM_FireDisplayEvents could not start its thread
inline constexpr MekStatus kEntryCancelled = 36;       // in an event record: the user cancelled the entry

// The event records input on an image fires (README.md, "Events"): the flags
// of byte 0 with status kMekOk when a PIN pad's entry is complete, with
// kEntryCancelled when an image is released before its input was submitted.
inline constexpr uint32_t kEntryCompleteFlags = 1;
inline constexpr uint32_t kEntryCancelledFlags = 2;

// Set in the calling process's environment (to anything), event
// registrations are refused, as by a device whose event channel is down.
inline constexpr char kRefuseEventsVariable[] = "ZORSIM_DISPLAY_REFUSE_EVENTS";
// Set in the calling process's environment to "status,flags,count,intervalMs",
// every successful event registration is followed by count event records as
// SIM_FireDisplayEvents fires them, the first intervalMs after the
// registration: for pages, which cannot call the test export.
inline constexpr char kEventsAfterRegistrationVariable[] = "ZORSIM_DISPLAY_EVENTS";
// Set, MEKSendRecv and MEKSubmitInputAndGetResponse report one byte more
// than the buffer they filled, as a faulty device would.
inline constexpr char kOverstateLengthsVariable[] = "ZORSIM_DISPLAY_OVERSTATE_LENGTHS";

}  // namespace ZorSimDisplay

// What the device holds, for tests.
struct ZorSimDisplayView {
    uint32_t initialised;       // 1 between MEKInit and MEKDeInit
    uint32_t initHandle;        // the handle MEKInit gives while initialised
    uint32_t initCalls;         // successful MEKInit calls since load or reset
    uint32_t deInitCalls;       // successful MEKDeInit calls
    uint32_t lastDeInitHandle;  // the handle the last MEKDeInit call was given, successful or not
    uint32_t openSessions;
    uint32_t shownImages;
    uint32_t draws;               // images drawn into a window (create and repaint)
    uint32_t registeredEvents;    // sessions with events registered
    uint32_t lastRecordLength;    // as the last MEKCreateStdImage was told
    uint16_t lastPosition[2];     // its position
    uint8_t lastRecord[128];      // the first bytes of its record
    uint32_t lastButtonCount;     // buttons of the last PIN pad laid out
    int32_t lastButtons[12][5];   // each: digit, left, top, right, bottom (window client coordinates)
    uint32_t submitCalls;         // MEKSubmitInput calls
    uint32_t lastSubmitLength;    // the length the last one was told
    uint32_t lastSubmitHadText;   // 1 when it was given text
    uint16_t lastSubmitText[32];  // its first UTF-16 units
    uint32_t responseCalls;       // MEKSubmitInputAndGetResponse calls
    uint32_t sendRecvCalls;
    uint32_t lastDataType;  // of the last MEKSendRecv
    uint32_t lastCommandId;
    uint32_t lastInputLength;
    uint32_t lastInputGiven;  // 1 when it was given input bytes
    uint32_t lastReplyCapacity;
    uint8_t lastInput[128];        // the first bytes of its input
    uint32_t streamKeyCalls;       // MEKSetStreamKey calls
    uint32_t lastStreamKeyLength;  // as the last one was told
    uint8_t lastStreamKey[32];
    uint32_t frameCalls;       // MEKSubmitFrame calls
    uint32_t lastFrameLength;  // as the last one was told
    uint16_t lastFramePosition[2];
    uint32_t enteredLength;  // digits entered on the image of the session that last took a press
    char entered[64];        // the first of them, NUL-terminated
};
using ZorSimDisplayReadFn = void(MEK_API*)(ZorSimDisplayView* view);
// Back to the state after load: nothing initialised, no sessions, counts 0,
// no events queued.
using ZorSimDisplayResetFn = void(MEK_API*)();
// Enters digits on the image shown in the session, as presses on its
// buttons would; answers 0, or the status MEKMouseDown would.
using ZorSimDisplayEnterDigitsFn = MekStatus(MEK_API*)(uint32_t session, uint32_t imageId, const char* digits);

// Queues count event records for the session of the last MEKRegisterEvents,
// fired from a thread of the simulator, each intervalMs after the one before,
// until that session closes: byte 0 holds flags, the word at offset 12 status
// and the word at offset 16 the window given at registration. kMekOk;
// kInvalidArgument when no callback is registered or its session has closed;
// kNoEventThread when no thread can be started.
using SIM_FireDisplayEventsFn = MekStatus(MEK_API*)(uint32_t status, uint32_t flags, uint32_t count,
                                                    uint32_t intervalMs);
