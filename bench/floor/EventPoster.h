#pragma once
// A series of messages posted to a window from a thread of its own, as a
// device library's events come: the floor of event delivery.
#include <windows.h>

#include <atomic>
#include <thread>

class EventPoster {
public:
    EventPoster() = default;
    EventPoster(const EventPoster&) = delete;
    EventPoster& operator=(const EventPoster&) = delete;
    ~EventPoster() { Stop(); }

    // Posts `message` `count` times to `window`, numbered from 1 in wParam;
    // a series still under way is stopped first. Throws std::system_error
    // when no thread can be started.
    void Start(HWND window, UINT message, long count);
    // Returns once the thread has ended; what it posted stays queued.
    void Stop();

private:
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};
