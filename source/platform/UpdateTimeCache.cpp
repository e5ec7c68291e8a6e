#include "platform/UpdateTimeCache.h"

namespace OrvexWebAPI {

namespace {
constexpr int64_t kCoarseStampUnit = kStampTicksPerSecond / 100;
constexpr int64_t kCoarseSettling = 2 * kStampTicksPerSecond;
constexpr int64_t kFineSettling = kStampTicksPerSecond / 10;
}  // namespace

int64_t UpdateTimeCache::SettlingTicks(int64_t written) {
    return written % kCoarseStampUnit == 0 ? kCoarseSettling : kFineSettling;
}

std::optional<int64_t> UpdateTimeCache::Lookup(const std::string& path, const FileStamp& stamp, int64_t now) {
    std::lock_guard<std::mutex> hold(lock_);
    const auto found = kept_.find(path);
    if (found == kept_.end()) return std::nullopt;
    const Kept& kept = found->second;
    if (!(kept.stamp == stamp) || now < kept.readAt || now - kept.readAt >= kLongestKeptTicks) return std::nullopt;
    return kept.time;
}

void UpdateTimeCache::Store(const std::string& path, const FileStamp& stamp, int64_t queriedAt,
                            int64_t time) noexcept {
    try {
        std::lock_guard<std::mutex> hold(lock_);
        if (queriedAt - stamp.written < SettlingTicks(stamp.written)) {
            kept_.erase(path);
            return;
        }
        kept_[path] = Kept{stamp, queriedAt, time};
    } catch (...) {
        // Nothing is kept: the next call reads the file.
    }
}

void UpdateTimeCache::Forget(const std::string& path) noexcept {
    try {
        std::lock_guard<std::mutex> hold(lock_);
        kept_.erase(path);
    } catch (...) {
        // The lock could not be taken: what is kept still ends within its second.
    }
}

}  // namespace OrvexWebAPI
