/*
 * Reads the process's peak working set from its memory counters, and resets it by writing to the
 * Linux proc file system through Wine's Z: drive. Without a usable pid or that file, the reset
 * fails and the caller's value is left alone.
 */
#include "WorkingSetPeak.h"

#include <psapi.h>

#include <cstdlib>
#include <string>

#include "framework/Owners.h"

namespace {

constexpr wchar_t kUnixPidVariable[] = L"ZOR_BENCH_UNIX_PID";

// Only a plain decimal number: the value becomes part of a path.
bool UnixPid(std::wstring& pid) {
    wchar_t text[16] = {};
    const DWORD length = GetEnvironmentVariableW(kUnixPidVariable, text, 16);
    // Zero means unset or empty. When the buffer is too small the call returns the size needed,
    // terminator included, so at most 15 digits pass.
    if (length == 0 || length >= 16) return false;
    for (DWORD i = 0; i < length; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return false;
    }
    pid.assign(text, length);
    return true;
}

bool Counters(PROCESS_MEMORY_COUNTERS& counters) {
    counters = {};
    counters.cb = sizeof counters;
    return GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters) != FALSE;
}

bool SetPeakBack() {
    std::wstring pid;
    if (!UnixPid(pid)) return false;
    const std::wstring path = L"Z:\\proc\\" + pid + L"\\clear_refs";
    // OPEN_EXISTING never creates the file, so a system without this path simply reports failure.
    const OrvexWebAPI::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                                   nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return false;
    DWORD written = 0;
    return WriteFile(file.get(), "5", 1, &written, nullptr) && written == 1;
}

}  // namespace

bool PeakWorkingSet(double& bytes) {
    PROCESS_MEMORY_COUNTERS counters;
    if (!Counters(counters)) return false;
    bytes = static_cast<double>(counters.PeakWorkingSetSize);
    return true;
}

// The peak is read only after a successful reset, so an old peak is never passed off as a new one.
bool ResetPeakWorkingSet(double& bytes) { return SetPeakBack() && PeakWorkingSet(bytes); }
