#include "platform/UpdaterPrompt.h"

#include <windows.h>

#include <string>

#include "control/PluginRetCode.h"
#include "framework/Owners.h"
#include "platform/Storage.h"
#include "platform/UpdateTime.h"
#include "platform/UpdaterFiles.h"

namespace OrvexWebAPI {

namespace {
constexpr char kPromptRequired[] = "promptRequired";
// The whole of an updater's time and its line end fit the first piece.
constexpr DWORD kPieceSize = 64;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;

// The marker files are the updater's, not the control's: they are opened
// directly, outside the storage operations, and the updater may replace
// them meanwhile.
UniqueFile OpenForReading(const std::string& path) {
    return UniqueFile(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Read only as far as the number goes; a failed read ends the text there.
int64_t ReadUpdateTime(HANDLE file) {
    UpdateTimeReader reader;
    char piece[kPieceSize];
    DWORD got = 0;
    while (ReadFile(file, piece, kPieceSize, &got, nullptr) && got > 0 && reader.Take(piece, got)) {
    }
    return reader.Time();
}

int64_t SecondsSince1970() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const int64_t ticks = static_cast<int64_t>(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
    return (ticks - kTicksFrom1601To1970) / kTicksPerSecond;
}
}  // namespace

bool IsUpdateOverdue(const char* platformName) noexcept {
    if (platformName == nullptr) return true;
    try {
        const UniqueFile file = OpenForReading(Platform::GetBasePath() + kLastUpdatePrefix + platformName);
        if (!file) return true;
        return IsOverdueAt(SecondsSince1970(), ReadUpdateTime(file.get()));
    } catch (...) {
        return true;
    }
}

void IsUpdaterPromptRequired(JSObject& result) {
    try {
        const bool optedIn = static_cast<bool>(OpenForReading(Platform::GetBasePath() + kOptInMarker));
        result.Property(kPluginRetCode) = JSObject(RetCode::Success);
        result.Property(kFnRetCode) = JSObject(0);
        result.Property(kPromptRequired) = JSObject(!optedIn);
    } catch (...) {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
        result.Property(kPromptRequired) = JSObject(false);
    }
}

}  // namespace OrvexWebAPI
