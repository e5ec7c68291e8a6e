/*
 * A locked deque; a push wakes the other side once its items are in, so one wake may stand for
 * several.
 */
#include "InputQueue.h"

#include <utility>

void InputQueue::Push(std::vector<InputEvent> events) {
    if (events.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (InputEvent& event : events) items_.push_back(InputItem{std::move(event), false});
    }
    wake_();
}

void InputQueue::PushEnd() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The event is only a filler that looks like an empty message, so `end` must be tested
        // first.
        items_.push_back(InputItem{InputEvent{InputEvent::Frame, std::string(), 0}, true});
    }
    wake_();
}

std::optional<InputItem> InputQueue::Pop() {
    std::lock_guard<std::mutex> hold(lock_);
    if (items_.empty()) return std::nullopt;
    InputItem item = std::move(items_.front());
    items_.pop_front();
    return item;
}
