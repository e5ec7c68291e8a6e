#pragma once
// Who a call speaks for: an application name (the TAV_ exports) or an
// instance (the TAV3_ exports, third generation only).

#include "ExportCall.h"

bool IsNamed(const char* app);

// Fill owner, or answer the status refusing the call.
TavStatus OwnerByName(ExportCall& call, const char* app, SessionOwner& owner);
TavStatus OwnerByInstance(ExportCall& call, uint32_t instance, SessionOwner& owner);
