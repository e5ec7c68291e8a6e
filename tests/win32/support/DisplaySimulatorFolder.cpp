/*
 * Joins Z:, the build's SIM_DISPLAY_DIR with its slashes turned to backslashes, and the folder
 * name into one path.
 */
#include "support/DisplaySimulatorFolder.h"

namespace DisplayTesting {

std::wstring SimulatorFolder(const char* name) {
    std::wstring path = L"Z:";
    for (const char* c = SIM_DISPLAY_DIR; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    path += L'\\';
    for (const char* c = name; *c; ++c) path += static_cast<wchar_t>(*c);
    return path;
}

}  // namespace DisplayTesting
