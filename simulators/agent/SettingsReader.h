#pragma once
// The simulator's settings as an export call sees them (SimulatorSettings.h).

#include <cstdint>
#include <string>
#include <vector>

#include "agent/AgentLibrary.h"

struct Settings {
    std::wstring keyPath;  // below HKEY_CURRENT_USER
    uint32_t generation = 0;
    std::string failExport;
    TavStatus failStatus = 0;
    uint32_t eventDelayMs = 0;
    uint32_t eventCount = 0;
    std::vector<uint8_t> eventData;
    uint8_t eventSource = 0;
    bool eventNumbered = false;
    bool eventDuringRegistration = false;
    std::wstring journal;

    std::string pumpMessagesIn;
    uint32_t installDelayMs = 0;
};

// The settings under keyPath; values missing from the registry take their defaults.
Settings ReadSettings(const std::wstring& keyPath);

// The settings key below HKEY_CURRENT_USER that this process reads: the
// agent key, or its profile's sub-key.
std::wstring SettingsKeyPath();
