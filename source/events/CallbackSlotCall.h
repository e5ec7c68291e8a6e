#pragma once
// Invoking a callback slot: its script function is called with the one event
// object; what it answers and whether it succeeded are not looked at.
#include <memory>

#include "script/AXJSConverter.h"

namespace OrvexWebAPI {

using CallbackSlot = std::shared_ptr<AXJSConverter::AXFuncBridge>;

// The slot is taken by value: the function may replace or empty the
// control's slot while it runs, which must not end the function under it.
// Never throws.
void CallSlot(CallbackSlot slot, const JSObject& event) noexcept;

}  // namespace OrvexWebAPI
