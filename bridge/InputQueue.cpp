/*
 * Hands items between threads in a locked deque, oldest first. Each change stores the new size
 * under the same lock, so HasItems can poll without taking it. Pushes wake the consumer only after
 * unlocking, so a wake that uses the queue cannot deadlock.
 */
#include "InputQueue.h"

#include <utility>

void InputQueue::Push(std::vector<InputEvent> events) {
    if (events.empty()) return;
    {
        std::lock_guard<std::mutex> hold(lock_);
        for (InputEvent& event : events) items_.push_back(InputItem{InputItem::Input, std::move(event)});
        size_.store(items_.size(), std::memory_order_release);
    }
    wake_();
}

void InputQueue::PushWindowClosed() { PushOne(InputItem::WindowClosed); }

void InputQueue::PushEnd() { PushOne(InputItem::End); }

void InputQueue::PushOne(InputItem::Kind kind) {
    {
        std::lock_guard<std::mutex> hold(lock_);
        // The empty event is filler: only Input items carry a real one.
        items_.push_back(InputItem{kind, InputEvent{InputEvent::Frame, std::string(), 0}});
        size_.store(items_.size(), std::memory_order_release);
    }
    wake_();
}

std::optional<InputItem> InputQueue::Pop() {
    std::lock_guard<std::mutex> hold(lock_);
    if (items_.empty()) return std::nullopt;
    InputItem item = std::move(items_.front());
    items_.pop_front();
    size_.store(items_.size(), std::memory_order_release);
    return item;
}
