#include "display/DisplayEventLink.h"

namespace OrvexWebAPI {

namespace {

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// Event delivery is not built yet: the event is dropped.
uint32_t MEK_API OnDisplayEvent(const void*) { return 0; }

// Event delivery is not built yet: every hook passes its message on.
const DisplayHookProcedures& DeliveryHookProcedures() {
    static const DisplayHookProcedures procedures = {PassOn, PassOn, PassOn};
    return procedures;
}

}  // namespace OrvexWebAPI
