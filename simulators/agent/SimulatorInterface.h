#pragma once
// What the agent simulator offers beyond the agent's own exports: its status
// values and two exports for tests, looked up with GetProcAddress.

#include "agent/AgentLibrary.h"

namespace ZorSim {

// Statuses the simulated device answers besides kTavOk and kTavBufferTooSmall.
inline constexpr TavStatus kStatusNotInitialised = 0x20;   // TAV_Init not called, or TAV_DeInit since
inline constexpr TavStatus kStatusInvalidArgument = 0x21;  // null or empty where a value is needed
inline constexpr TavStatus kStatusUnknownInstance = 0x22;
inline constexpr TavStatus kStatusUnknownSession = 0x23;  // also a session of another application
inline constexpr TavStatus kStatusAlreadyRegistered = 0x24;
inline constexpr TavStatus kStatusNotRegistered = 0x25;
inline constexpr TavStatus kStatusNotSupported = 0x26;       // a TAV3_ export on a second-generation device
inline constexpr TavStatus kStatusPackageUnreadable = 0x27;  // install: no package file, or it cannot be read
inline constexpr TavStatus kStatusUnknownApplet = 0x28;      // uninstall: no applet of that identifier installed
inline constexpr TavStatus kStatusInternalFault = 0x2E;      // memory or thread exhausted

}  // namespace ZorSim

// Calls of the named agent export since load or SIM_Reset, in this library.
using SIM_CallCountFn = uint32_t(TAV_API*)(const char* exportName);
// Back to the state after load: not initialised, no instances, sessions,
// registrations, installed applets or pending events, all counts 0.
using SIM_ResetFn = void(TAV_API*)();
