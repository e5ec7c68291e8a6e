#pragma once
// The simulator's settings as read for one export call (SimulatorSettings.h).

#include <cstdint>
#include <string>
#include <vector>

#include "agent/AgentLibrary.h"

struct Settings {
    uint32_t generation = 0;
    std::string failExport;
    TavStatus failStatus = 0;
    uint32_t eventDelayMs = 0;
    uint32_t eventCount = 0;
    std::vector<uint8_t> eventData;
    uint8_t eventSource = 0;
    std::wstring journal;
    uint32_t installDelayMs = 0;
};

// Values missing from the registry take their defaults.
Settings ReadSettings();
