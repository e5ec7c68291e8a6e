#include "platform/UpdaterPrompt.h"

#include <windows.h>

#include <optional>
#include <string>

#include "control/PluginRetCode.h"
#include "framework/Owners.h"
#include "platform/Storage.h"
#include "platform/UpdateTime.h"
#include "platform/UpdateTimeCache.h"
#include "platform/UpdaterFiles.h"

namespace OrvexWebAPI {

namespace {
constexpr char kPromptRequired[] = "promptRequired";
// The whole of an updater's time and its line end fit the first piece.
constexpr DWORD kPieceSize = 64;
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

int64_t Ticks(const FILETIME& time) {
    return static_cast<int64_t>(uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime);
}

int64_t TicksNow() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    return Ticks(now);
}

int64_t SecondsSince1970(int64_t ticks) { return (ticks - kTicksFrom1601To1970) / kStampTicksPerSecond; }

std::optional<FileStamp> StampOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &attributes)) return std::nullopt;
    return FileStamp{uint64_t{attributes.nFileSizeHigh} << 32 | attributes.nFileSizeLow,
                     Ticks(attributes.ftLastWriteTime), Ticks(attributes.ftCreationTime)};
}

UpdateTimeCache& KeptUpdateTimes() {
    static UpdateTimeCache cache;
    return cache;
}

// The file is read only when its stamp does not vouch for the time read before.
std::optional<int64_t> LastUpdateTime(const std::string& path) {
    UpdateTimeCache& cache = KeptUpdateTimes();
    const int64_t queriedAt = TicksNow();
    const std::optional<FileStamp> stamp = StampOf(path);
    if (!stamp) {
        cache.Forget(path);
        return std::nullopt;
    }
    if (const auto kept = cache.Lookup(path, *stamp, queriedAt)) return kept;
    const UniqueFile file = OpenForReading(path);
    if (!file) {
        cache.Forget(path);
        return std::nullopt;
    }
    const int64_t time = ReadUpdateTime(file.get());
    cache.Store(path, *stamp, queriedAt, time);
    return time;
}
}  // namespace

bool IsUpdateOverdue(const char* platformName) noexcept {
    if (platformName == nullptr) return true;
    try {
        const std::optional<int64_t> time = LastUpdateTime(Platform::GetBasePath() + kLastUpdatePrefix + platformName);
        return !time || IsOverdueAt(SecondsSince1970(TicksNow()), *time);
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
