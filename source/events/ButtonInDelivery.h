#pragma once
// The left-button message whose delivery runs on this thread, to tell it,
// when the mouse hook sees it again, from a new press.
//
// The hook is called while the message is still queued, and the system
// removes it only when the hook returns. A page's function that runs the
// message loop (an alert, a dialog) retrieves the same message again, with
// the same hook code, point and extra information; only the kind of press
// may differ (the repeat follows the press so closely that it is taken for
// a double click). Until it is removed the message is the oldest input of
// the thread, so the first left-button message of its kind at its point
// that the hook sees during the delivery is that message; retrieving it
// removes it, and whatever comes after is new input.
#include <cstdint>

namespace OrvexWebAPI {

struct ButtonMessage {
    bool press;  // a press or a double click; otherwise a release
    int32_t x, y;
    uintptr_t extraInfo;
};

// Marks message as being delivered on this thread for the scope's life;
// nested scopes stand for messages retrieved during an outer delivery.
class ButtonInDelivery {
public:
    explicit ButtonInDelivery(const ButtonMessage& message);
    ~ButtonInDelivery();
    ButtonInDelivery(const ButtonInDelivery&) = delete;
    ButtonInDelivery& operator=(const ButtonInDelivery&) = delete;

    // Whether message is the one of the innermost delivery, retrieved again
    // and now removed; it is so once at most.
    static bool SeenAgain(const ButtonMessage& message);

private:
    ButtonMessage message_;
    bool removed_ = false;
    ButtonInDelivery* outer_;
};

}  // namespace OrvexWebAPI
