#pragma once
// Display events posted to a window and not yet taken. The posted message
// carries nothing, so any program can post one; only a message that a count
// here stands for reaches the page.
//
// Used from the display library's threads and every page thread: one lock,
// held for the count only.

#include <cstdint>
#include <functional>
#include <mutex>
#include <unordered_map>

namespace OrvexWebAPI {

class PendingDisplayEvents {
public:
    // One more for window when windowOpen() holds, asked under the lock: a
    // window closes before its counts are dropped, so none is kept for it
    // after the drop. False for a closed window. Throws std::bad_alloc.
    bool Add(const void* window, const std::function<bool()>& windowOpen);
    // One fewer for window; false when none is pending.
    bool Take(const void* window);
    // The window's messages are gone with it.
    void DropWindow(const void* window);

private:
    std::mutex lock_;
    std::unordered_map<const void*, uint32_t> pending_;
};

}  // namespace OrvexWebAPI
