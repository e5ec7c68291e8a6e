#pragma once
// The settings an export call runs with: read again only when the settings
// key changed (SettingsWatch.h) or the process now names another profile,
// else those read before. Any thread may ask; the answer is never changed.

#include <cstdint>
#include <memory>

#include "SettingsReader.h"

std::shared_ptr<const Settings> CurrentSettings();

// How often the settings were read since the library loaded, for tests.
uint32_t SettingsReadCount();
