#pragma once
// The module object of the component DLL, constructed when the DLL loads
// (before its process entry runs) and destroyed when it unloads.
#include "module/ActiveXModule.h"

namespace OrvexWebAPI {

CzorActiveXModule& TheModule();

}  // namespace OrvexWebAPI
