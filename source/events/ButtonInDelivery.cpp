/*
 * Links the deliveries running on a thread into a chain of scopes, newest first, and compares a
 * repeated message with the newest alone.
 */
#include "events/ButtonInDelivery.h"

namespace OrvexWebAPI {

namespace {

thread_local ButtonInDelivery* innermost = nullptr;

bool Same(const ButtonMessage& a, const ButtonMessage& b) {
    return a.press == b.press && a.x == b.x && a.y == b.y && a.extraInfo == b.extraInfo;
}

}  // namespace

ButtonInDelivery::ButtonInDelivery(const ButtonMessage& message) : message_(message), outer_(innermost) {
    innermost = this;
}

ButtonInDelivery::~ButtonInDelivery() { innermost = outer_; }

bool ButtonInDelivery::SeenAgain(const ButtonMessage& message) {
    ButtonInDelivery* delivery = innermost;
    if (delivery == nullptr || delivery->removed_ || !Same(delivery->message_, message)) return false;
    // Set once, so a second identical message counts as new input.
    delivery->removed_ = true;
    return true;
}

}  // namespace OrvexWebAPI
