#pragma once
// Settings of the agent simulator, for tests and demos. The control never
// reads them. A change takes effect at the next export call without
// reloading the library: the simulator watches its key and reads the
// settings again at the first call after a change or a change of profile.
//
// Key: HKEY_CURRENT_USER\Software\ZorSimulators\Agent. When the process's
// environment variable ZORSIM_AGENT_PROFILE is set and not empty, the sub-key
// of that name below it is read instead: test programs that run side by side
// in one Wine prefix then keep out of each other's settings.

#include <cstdint>

namespace ZorSim {

inline constexpr wchar_t kAgentKey[] = L"Software\\ZorSimulators\\Agent";
inline constexpr wchar_t kProfileVariable[] = L"ZORSIM_AGENT_PROFILE";

// DWORD: the low byte of the TAV_GetVersion value; 3 or more makes a
// third-generation device, below 3 one that refuses the TAV3_ exports.
inline constexpr wchar_t kGeneration[] = L"Generation";
inline constexpr uint32_t kDefaultGeneration = 3;

// REG_SZ export name and DWORD status: a call of that export answers the
// status at once and changes nothing (out values and buffers untouched).
inline constexpr wchar_t kFailExport[] = L"FailExport";
inline constexpr wchar_t kFailStatus[] = L"FailStatus";
inline constexpr uint32_t kDefaultFailStatus = 0x2F;

// Events fired after each callback registration (TAV_RegisterEventCb, or
// TAV3_StartInstance with a callback), from a thread of the simulator:
// EventCount events (DWORD, 0 for none), the first EventDelayMs (DWORD)
// after the registration and each further one EventDelayMs after the one
// before, carrying EventData (REG_BINARY) and the low byte of EventSource.
inline constexpr wchar_t kEventDelayMs[] = L"EventDelayMs";
inline constexpr wchar_t kEventCount[] = L"EventCount";
inline constexpr wchar_t kEventData[] = L"EventData";
inline constexpr wchar_t kEventSource[] = L"EventSource";
inline constexpr uint32_t kDefaultEventDelayMs = 300;
inline constexpr uint32_t kDefaultEventCount = 1;
inline constexpr char kDefaultEventData[] = "USER_PRESENCE";  // sent without its NUL
inline constexpr uint32_t kDefaultEventSource = 2;

// Numbered events (DWORD, 0 or 1, default 0): with 1, each event of a series
// carries its number in the series, from 1, as 4 little-endian bytes after
// EventData, so that a receiver sees order, loss and repetition.
inline constexpr wchar_t kEventNumbered[] = L"EventNumbered";

// An event during the registration (DWORD, 0 or 1, default 0): with 1, the
// registering call fires the first event of its series itself, on the
// calling thread, before it returns (a device that signals at once); the
// rest of the series follows as usual.
inline constexpr wchar_t kEventDuringRegistration[] = L"EventDuringRegistration";

// REG_SZ path of a text file to which every call of an agent export appends
// one line, also when the call was refused or its failure injected:
//   <ExportName> <inputs> -> <status>[ <outputs>]
// inputs and outputs are blank-separated key=value pairs; a text is quoted
// ("..." with \" \\ and \xNN escapes) or null; a length pointer shows the
// capacity it holds, or null; bytes passed in show as their count only. E.g.
//   TAV_GetCapabilities app=null type=0 len=0 -> 11 len=32
//   TAV3_StartInstance app="demo" callback=set context=set -> 0 instance=1
// A journal that cannot be written is skipped without changing the answer.
inline constexpr wchar_t kJournal[] = L"Journal";

// REG_SZ export name: a call of that export first runs the messages queued
// for the calling thread (as a library that pumps messages while it works),
// outside the simulator's lock, so that what they run may call the library
// again; then it does its work.
inline constexpr wchar_t kPumpMessagesIn[] = L"PumpMessagesIn";

// The device's own key (REG_BINARY, kDeviceKeySize bytes: the AES-256 key
// that encrypts its tokens, then the HMAC-SHA-256 key that authenticates
// them). Made from the platform's random generator on first need and stored
// here, so that every process using this key (this profile) opens the
// tokens of the others. Remove it to give the device a new key, which
// refuses every token sealed before; a value of another size is refused
// (kStatusDeviceKeyUnusable) and left as it is.
inline constexpr wchar_t kDeviceKey[] = L"DeviceKey";
inline constexpr uint32_t kDeviceKeySize = 64;

// Applets. TAV_Install and TAV_InstallOTPS read the package file while the
// call runs; their journal line shows the size read and its SHA-256 in 64
// lower-case hexadecimal digits:
//   TAV_Install applet="A000" path="C:\\p\\temp-1c-0.vlet" -> 0 bytes=300 sha256=9f86...
// InstallDelayMs (DWORD, default 0): an install waits this long before it
// reads its package, as a slow device would, holding the device meanwhile.
inline constexpr wchar_t kInstallDelayMs[] = L"InstallDelayMs";

}  // namespace ZorSim
