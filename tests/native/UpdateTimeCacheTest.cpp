// The kept last-update time: which stamps vouch for it, and for how long.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/UpdateTimeCache.h"

using OrvexWebAPI::FileStamp;
using OrvexWebAPI::UpdateTimeCache;

namespace {

constexpr int64_t kSecond = OrvexWebAPI::kStampTicksPerSecond;
constexpr int64_t kMillisecond = kSecond / 1000;
// A last write stamped by a file system with fine times, and one with whole seconds.
constexpr int64_t kFineWrite = 133500000001234567;
constexpr int64_t kCoarseWrite = 133500000000000000;
constexpr int64_t kCreated = 133400000000000000;
constexpr int64_t kTime = 1700000000;
const std::string kPath = "C:\\base\\lastUpdatewin32-ie";

// The defaults describe one and the same file, so a case names only what differs. The write time
// comes first here, although FileStamp itself starts with the size.
FileStamp Stamp(int64_t written, uint64_t size = 11, int64_t created = kCreated) {
    return FileStamp{size, written, created};
}

// A kept time is answered from the moment of the read until just before one second has passed, and
// only if path, size, write time and creation time are all the same. A clock set back gives no
// answer either.
TEST(UpdateTimeCache, AKeptTimeAnswersOnlyForTheSameStampWithinItsSecond) {
    const FileStamp kept = Stamp(kFineWrite);
    // Ten seconds after the write, well past the wait that Store asks for, so the time is kept and
    // a missing answer comes from Lookup.
    const int64_t readAt = kFineWrite + 10 * kSecond;
    struct Case {
        const char* what;
        std::string path;
        FileStamp stamp;
        int64_t now;
        bool answers;
    };
    const Case cases[] = {
        {"unchanged", kPath, kept, readAt + 500 * kMillisecond, true},
        {"unchanged, at once", kPath, kept, readAt, true},
        {"unchanged, a second later", kPath, kept, readAt + kSecond, false},
        {"the clock set back", kPath, kept, readAt - kMillisecond, false},
        {"same size, a new time", kPath, Stamp(kFineWrite + 1), readAt + kMillisecond, false},
        {"a new size, the same time", kPath, Stamp(kFineWrite, 12), readAt + kMillisecond, false},
        {"removed and made again", kPath, Stamp(kFineWrite, 11, kCreated + 1), readAt + kMillisecond, false},
        {"another file", kPath + "x", kept, readAt + kMillisecond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cache for each row, so no answer can come from an earlier one.
        UpdateTimeCache cache;
        cache.Store(kPath, kept, readAt, kTime);
        const std::optional<int64_t> answer = cache.Lookup(c.path, c.stamp, c.now);
        EXPECT_EQ(answer.has_value(), c.answers);
        if (answer) EXPECT_EQ(*answer, kTime);
    }
}

// A stamp read within the file system's resolution of the write it shows may
// be given to the next write as well: such a time is not kept.
TEST(UpdateTimeCache, ATimeIsKeptOnlyOnceNoLaterWriteCanShareItsStamp) {
    struct Case {
        const char* what;
        int64_t written;
        // Time from the write to the reading of the stamp; a negative value puts the write in the
        // future.
        int64_t queriedAfter;
        bool kept;
    };
    // A fine stamp is settled 100 ms after the write, a coarse one only after two seconds. The
    // "hundredths" row counts as coarse: after a whole second it is still not kept.
    const Case cases[] = {
        {"fine stamp, as it was written", kFineWrite, 0, false},
        {"fine stamp, 50 ms after", kFineWrite, 50 * kMillisecond, false},
        {"fine stamp, 100 ms after", kFineWrite, 100 * kMillisecond, true},
        {"whole seconds, 1 s after", kCoarseWrite, kSecond, false},
        {"whole seconds, 2 s after", kCoarseWrite, 2 * kSecond, true},
        {"hundredths, 1 s after", kCoarseWrite + 10 * kMillisecond, kSecond, false},
        {"a stamp in the future", kFineWrite, -kSecond, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpdateTimeCache cache;
        const int64_t queriedAt = c.written + c.queriedAfter;
        cache.Store(kPath, Stamp(c.written), queriedAt, kTime);
        // Asks at the very moment of storing, so the one-second lifetime cannot be the cause of a
        // missing answer.
        EXPECT_EQ(cache.Lookup(kPath, Stamp(c.written), queriedAt).has_value(), c.kept);
    }
}

TEST(UpdateTimeCache, AnUnsettledReadOrAFileGoneForgetsWhatWasKept) {
    const int64_t readAt = kFineWrite + 10 * kSecond;
    UpdateTimeCache cache;
    cache.Store(kPath, Stamp(kFineWrite), readAt, kTime);
    // The stamp is as old as the read itself, so this time is not kept; the call must still drop
    // the older entry for the path.
    cache.Store(kPath, Stamp(readAt), readAt, kTime + 1);
    // Asks with the first stamp: had the second Store merely been ignored, the old time would
    // still answer here.
    EXPECT_FALSE(cache.Lookup(kPath, Stamp(kFineWrite), readAt)) << "a rewrite read while its stamp was unsettled";

    // Fills the cache again, so that Forget has something to remove.
    cache.Store(kPath, Stamp(kFineWrite), readAt, kTime);
    cache.Forget(kPath);
    EXPECT_FALSE(cache.Lookup(kPath, Stamp(kFineWrite), readAt)) << "removed";
}

}  // namespace
