/*
 * Posts a numbered series of window messages from a worker thread, moving to the next number only
 * after a successful post and ending early on Stop or when the window is gone.
 */
#include "EventPoster.h"

#include "FloorEventLog.h"

void EventPoster::Start(HWND window, UINT message, long count) {
    // Assigning to a std::thread that is still joinable terminates the process, so the earlier one
    // is joined first.
    Stop();
    stopping_ = false;
    thread_ = std::thread([this, window, message, count] {
        // A full queue refuses a post: the event waits for the page, never lost.
        for (long number = 1; number <= count && !stopping_;) {
            LogEventLine(kEventCalledBack);
            if (PostMessageW(window, message, static_cast<WPARAM>(number), 0)) {
                LogEventLine(kEventPosted);
                ++number;
            } else if (!IsWindow(window)) {
                return;
            } else {
                Sleep(0);
            }
        }
    });
}

void EventPoster::Stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
}
