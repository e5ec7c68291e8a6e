#include "InputQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

InputEvent Frame(const std::string& bytes) { return InputEvent{InputEvent::Frame, bytes, bytes.size()}; }

// The user's close takes its place among the requests: those before it are
// handled first, those after it wait behind it.
TEST(InputQueue, AWindowCloseComesInOrderWithTheRequests) {
    int wakes = 0;
    InputQueue queue([&wakes] { ++wakes; });
    queue.Push({Frame("first"), Frame("second")});
    queue.PushWindowClosed();
    queue.Push({Frame("third")});
    queue.PushEnd();
    EXPECT_EQ(wakes, 4);

    const struct {
        InputItem::Kind kind;
        const char* bytes;
    } expected[] = {
        {InputItem::Input, "first"}, {InputItem::Input, "second"}, {InputItem::WindowClosed, ""},
        {InputItem::Input, "third"}, {InputItem::End, ""},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(queue.HasItems()) << e.bytes;
        const std::optional<InputItem> item = queue.Pop();
        ASSERT_TRUE(item.has_value()) << e.bytes;
        EXPECT_EQ(item->kind, e.kind) << e.bytes;
        if (e.kind == InputItem::Input) EXPECT_EQ(item->event.bytes, e.bytes);
    }
    EXPECT_FALSE(queue.HasItems());
    EXPECT_FALSE(queue.Pop().has_value());
}

// Nothing to hand over wakes nobody: the control's thread would find the
// queue empty.
TEST(InputQueue, NoEventsNoWake) {
    int wakes = 0;
    InputQueue queue([&wakes] { ++wakes; });
    queue.Push({});
    EXPECT_EQ(wakes, 0);
    EXPECT_FALSE(queue.Pop().has_value());
}

}  // namespace
