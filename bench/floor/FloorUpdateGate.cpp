/*
 * Reads the last-update file in small pieces through a parser and compares the time found with the
 * system clock. A file that cannot be opened, or an exception on the way, counts as overdue.
 */
#include "FloorUpdateGate.h"

#include <windows.h>

#include <cstdint>
#include <string>

#include "framework/Owners.h"
#include "platform/Storage.h"
#include "platform/UpdateTime.h"
#include "platform/UpdaterFiles.h"

namespace {

constexpr DWORD kPieceSize = 64;
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;

int64_t SecondsSince1970() {
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // The high half is widened before the shift, which would be undefined on 32 bits.
    const int64_t ticks = static_cast<int64_t>(uint64_t{now.dwHighDateTime} << 32 | now.dwLowDateTime);
    // FILETIME counts 100-nanosecond ticks from 1601: 116444736010000000 ticks give second 1.
    return (ticks - kTicksFrom1601To1970) / kTicksPerSecond;
}

}  // namespace

bool FloorUpdateOverdue() noexcept {
    using namespace OrvexWebAPI;
    try {
        const std::string path = Platform::GetBasePath() + kLastUpdatePrefix + kPagePlatformName;
        const UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return true;
        UpdateTimeReader reader;
        char piece[kPieceSize];
        DWORD got = 0;
        // The loop ends at the end of the file, on a read error, or once the reader wants no more.
        while (ReadFile(file.get(), piece, kPieceSize, &got, nullptr) && got > 0 && reader.Take(piece, got)) {
        }
        return IsOverdueAt(SecondsSince1970(), reader.Time());
    } catch (...) {
        return true;
    }
}
