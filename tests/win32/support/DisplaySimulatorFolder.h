#pragma once
// Where the build put the display simulator's variants (SIM_DISPLAY_DIR).
#include <string>

namespace DisplayTesting {

// Windows path of a display simulator folder, e.g. SimulatorFolder("full").
std::wstring SimulatorFolder(const char* name);

}  // namespace DisplayTesting
