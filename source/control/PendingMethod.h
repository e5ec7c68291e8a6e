#pragma once
#include <stdexcept>

#include "script/JSObject.h"

namespace OrvexWebAPI {

// Work of a method whose subsystem this build does not carry yet: the frame
// turns it into "pluginRetCode" 13.
inline void PendingMethod(JSObject&) { throw std::logic_error("Method not available in this build"); }

}  // namespace OrvexWebAPI
