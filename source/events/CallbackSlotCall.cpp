#include "events/CallbackSlotCall.h"

namespace OrvexWebAPI {

void CallSlot(CallbackSlot slot, const JSObject& event) noexcept {
    if (!slot) return;
    try {
        JSObject::List arguments{event};
        JSObject answer;
        slot->GetFunction().Call(arguments, answer);
    } catch (...) {
        // Nothing of a failed call reaches the page or the caller.
    }
}

}  // namespace OrvexWebAPI
