#pragma once
// The updater's last-update time as read before, kept process-wide so that
// the update gate of every agent call need not read the file again: one
// attribute query (size, last-write and creation time) stands for the read
// while it answers what it answered at the read.
//
// A stale answer is impossible for any write that stamps the file as the
// file system does, and bounded for anything else:
// - The query is made before the read, so a write between the two leaves a
//   stamp the next call does not recognise, and the file is read again.
// - A write stamps the file with a time no more than the file system's
//   resolution before the write. So a time is kept only when it was read at
//   least that long after the file's last-write time: any later write then
//   carries a later stamp, even within the resolution, even of the same size.
//   Coarse stamps (whole hundredths of a second: FAT, exFAT, some shares) are
//   given two seconds, fine ones a tenth of a second (the clock's tick).
// - A kept time is read again after a second whatever the stamp says, so
//   that a stamp set back by hand, a file renamed over this one, or a clock
//   set back cannot keep an old answer longer.
//
// Page threads of several pages use it at once: one lock, held for the
// lookup or the change only, never across a file operation.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace OrvexWebAPI {

// Times are in the file system's units: 100 ns since 1601, UTC.
inline constexpr int64_t kStampTicksPerSecond = 10000000;

struct FileStamp {
    uint64_t size = 0;
    int64_t written = 0;
    int64_t created = 0;

    bool operator==(const FileStamp& other) const {
        return size == other.size && written == other.written && created == other.created;
    }
};

class UpdateTimeCache {
public:
    // The time kept for path when the file still shows stamp and a time kept
    // at that stamp may stand for a read at now.
    std::optional<int64_t> Lookup(const std::string& path, const FileStamp& stamp, int64_t now);
    // Keeps time, read from path after its stamp was queried at queriedAt,
    // when the stamp is settled by then; else forgets what was kept for path.
    // Never throws: a time that cannot be kept is read again next time.
    void Store(const std::string& path, const FileStamp& stamp, int64_t queriedAt, int64_t time) noexcept;
    // The file is gone or unreadable: nothing kept for it may answer again.
    void Forget(const std::string& path) noexcept;

    // How long after its last write a stamp may still be given to another
    // write, and how long a kept time stands at most.
    static int64_t SettlingTicks(int64_t written);
    static constexpr int64_t kLongestKeptTicks = kStampTicksPerSecond;

private:
    struct Kept {
        FileStamp stamp;
        int64_t readAt = 0;
        int64_t time = 0;
    };

    std::mutex lock_;
    std::map<std::string, Kept> kept_;
};

}  // namespace OrvexWebAPI
