#pragma once
// The registration function of the control class zorPlugin: its class
// script with the control's miscellaneous-status bits.
#include <windows.h>

namespace OrvexWebAPI {

class CzorActiveXModule;
struct IRegistrar;

HRESULT UpdateControlRegistry(CzorActiveXModule& module, IRegistrar* registrar, bool install);

}  // namespace OrvexWebAPI
