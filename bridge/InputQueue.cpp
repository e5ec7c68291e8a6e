#include "InputQueue.h"

#include <utility>

void InputQueue::Push(std::vector<InputEvent> events) {
    if (events.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (InputEvent& event : events) items_.push_back(InputItem{InputItem::Input, std::move(event)});
    }
    wake_();
}

void InputQueue::PushWindowClosed() { PushOne(InputItem::WindowClosed); }

void InputQueue::PushEnd() { PushOne(InputItem::End); }

void InputQueue::PushOne(InputItem::Kind kind) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        items_.push_back(InputItem{kind, InputEvent{InputEvent::Frame, std::string(), 0}});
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
