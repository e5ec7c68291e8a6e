#pragma once
// The registration function of the control class zorPlugin: its class
// script with the control's miscellaneous-status bits.
#include <windows.h>

namespace OrvexWebAPI {

class CzorActiveXModule;

HRESULT UpdateControlRegistry(CzorActiveXModule& module, bool install);

}  // namespace OrvexWebAPI
