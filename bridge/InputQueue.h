#pragma once
// What the reading thread hands the control's thread, in arrival order. The
// control's thread takes one item at a time and only between requests, so a
// request that arrives while a method runs a message loop waits its turn.
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "FrameDecoder.h"

struct InputItem {
    InputEvent event;
    bool end = false;  // the input has ended; no item follows
};

class InputQueue {
public:
    // `wake` tells the control's thread that items are waiting; it is called
    // on the reading thread, outside the queue's lock.
    explicit InputQueue(std::function<void()> wake) : wake_(std::move(wake)) {}

    void Push(std::vector<InputEvent> events);
    void PushEnd();
    std::optional<InputItem> Pop();

private:
    std::function<void()> wake_;
    std::mutex lock_;
    std::deque<InputItem> items_;
};
