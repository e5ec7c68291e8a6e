#pragma once
// Where the display library's events and the display hooks enter the
// control's event delivery.
#include "display/DisplayLibrary.h"
#include "events/DisplayHooks.h"

namespace OrvexWebAPI {

// Handed to MEKRegisterEvents; may run on a thread of the library's.
uint32_t MEK_API OnDisplayEvent(const void* eventRecord);
// The procedures installed as the display hooks.
const DisplayHookProcedures& DeliveryHookProcedures();

}  // namespace OrvexWebAPI
