#pragma once
// What the agent simulator offers beyond the agent's own exports: its status
// values and the exports for tests, looked up with GetProcAddress.

#include "agent/AgentLibrary.h"

namespace ZorSim {

// Statuses the simulated device answers besides kTavOk and kTavBufferTooSmall.
inline constexpr TavStatus kStatusNotInitialised = 0x20;   // TAV_Init not called, or TAV_DeInit since
inline constexpr TavStatus kStatusInvalidArgument = 0x21;  // null or empty where a value is needed
inline constexpr TavStatus kStatusUnknownInstance = 0x22;
inline constexpr TavStatus kStatusUnknownSession = 0x23;  // also a session of another application
inline constexpr TavStatus kStatusAlreadyRegistered = 0x24;
inline constexpr TavStatus kStatusNotRegistered = 0x25;
inline constexpr TavStatus kStatusNotSupported = 0x26;  // a TAV3_ export on a second-generation device
inline constexpr TavStatus kStatusPackageUnreadable = 0x27;  // install: no package file, or it cannot be read
inline constexpr TavStatus kStatusUnknownApplet = 0x28;  // uninstall: no applet of that identifier installed
inline constexpr TavStatus kStatusMalformedMessage = 0x29;    // not a provisioning message this device reads
inline constexpr TavStatus kStatusUnsupportedVersion = 0x2A;  // a provisioning message of another format version
inline constexpr TavStatus kStatusWrongDataType = 0x2B;       // provisioning messages travel as data type 600
inline constexpr TavStatus kStatusOutOfOrder = 0x2C;          // the session is not at the step the call needs
inline constexpr TavStatus kStatusWrongNonce = 0x2D;          // a message made for another session's greeting
inline constexpr TavStatus kStatusInternalFault = 0x2E;       // memory, a thread or the platform's crypto failed
inline constexpr TavStatus kStatusTokenRefused = 0x30;        // damaged, truncated, or sealed by another device key
inline constexpr TavStatus kStatusDeviceKeyUnusable = 0x31;   // DeviceKey setting of the wrong size, or not storable
inline constexpr TavStatus kStatusCounterExhausted = 0x32;    // no counter after the token's to advance to

}  // namespace ZorSim

// Calls of the named agent export since load or SIM_Reset, in this library.
using SIM_CallCountFn = uint32_t(TAV_API*)(const char* exportName);
// Times the settings were read from the registry since load (SIM_Reset
// leaves it): once at the first call, then once per change or profile.
using SIM_SettingsReadCountFn = uint32_t(TAV_API*)();
// Back to the state after load: not initialised, no instances, sessions,
// registrations, installed applets or pending events, all counts 0.
using SIM_ResetFn = void(TAV_API*)();

// Fires count events to the callback registered for app (TAV_RegisterEventCb;
// when app is not null) or for instance (TAV3_StartInstance), each carrying
// the length bytes of data (and its number, with kFireNumbered) and source,
// the first at once and each further one intervalMs after the one before.
// They leave from the simulator's event thread, or, with kFireOnCallingThread,
// from the calling thread before the call returns. kTavOk;
// kStatusNotRegistered or kStatusUnknownInstance when there is no such
// callback; kStatusInvalidArgument for no data with a length;
// kStatusInternalFault when memory or a thread is lacking.
namespace ZorSim {
inline constexpr uint32_t kFireOnCallingThread = 1;
inline constexpr uint32_t kFireNumbered = 2;
}  // namespace ZorSim
using SIM_FireEventsFn = TavStatus(TAV_API*)(const char* app, uint32_t instance, uint32_t count, const uint8_t* data,
                                             uint32_t length, uint8_t source, uint32_t intervalMs, uint32_t flags);
