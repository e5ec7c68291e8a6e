#pragma once
// Instances started on demand for the methods that reach a third-generation
// agent, and what script reads of them.

#include <cstdint>

#include "agent/AppInstanceTable.h"
#include "agent/CZORPluginTAV.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

// The instance of appName, started (without event callback, with context as
// the agent's context) when the table has none. Writes "pluginRetCode" and
// "fnRetCode": both 0 when the identifier answered may be used; else 0 is
// answered and the codes are those of the failed start. A missing or empty
// name is refused with 12 and starts nothing.
uint32_t EnsureAppInstance(AppInstanceTable& table, const CZORPluginTAV& agent, void* context, const char* appName,
                           JSObject& result);

// getInstanceID: both codes 0 and "instanceID" of the row, 0 without one; a
// missing name counts as the empty one.
void ReadInstanceId(const AppInstanceTable& table, const char* appName, JSObject& result);

}  // namespace OrvexWebAPI
