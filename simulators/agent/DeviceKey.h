#pragma once
// The device key that seals tokens (SimulatorSettings.h: DeviceKey).

#include <string>

#include "SecretBytes.h"
#include "agent/AgentLibrary.h"

// Reads the key from the settings key at keyPath, or makes one and stores it
// there when there is none. kTavOk with key filled, or
// kStatusDeviceKeyUnusable.
TavStatus LoadDeviceKey(const std::wstring& keyPath, SecretBytes& key);
