#pragma once
// What the control's thread is to handle, in arrival order: what the reading
// thread cut out of the input, and the user's close of the display window.
// The control's thread takes one item at a time and only between requests,
// so a request (or a close) that arrives while a method runs a message loop
// waits its turn.
#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FrameDecoder.h"

struct InputItem {
    enum Kind {
        Input,         // `event`, as the reader cut it out
        WindowClosed,  // the user closed the display window
        End,           // the input has ended; no item follows
    };
    Kind kind;
    InputEvent event;
};

class InputQueue {
public:
    // `wake` tells the control's thread that items are waiting; it is called
    // on the pushing thread, outside the queue's lock.
    explicit InputQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    void Push(std::vector<InputEvent> events);
    void PushWindowClosed();
    void PushEnd();
    std::optional<InputItem> Pop();
    // Whether an item waits, read without the lock by a thread that polls.
    bool HasItems() const { return size_.load(std::memory_order_acquire) != 0; }

private:
    void PushOne(InputItem::Kind kind);

    std::function<void()> wake_;
    std::mutex lock_;
    std::deque<InputItem> items_;
    std::atomic<std::size_t> size_{0};
};
