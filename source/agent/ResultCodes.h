#pragma once
#include "control/PluginRetCode.h"
#include "script/JSObject.h"

namespace OrvexWebAPI {

// The test callers make before going on: the control and the library both answered 0.
inline bool BothCodesZero(JSObject& result) {
    return result.Property(kPluginRetCode).ToInt() == 0 && result.Property(kFnRetCode).ToInt() == 0;
}

}  // namespace OrvexWebAPI
