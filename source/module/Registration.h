#pragma once
// What the registration entry points do for a scope: the standard
// registration followed by the component's own keys, and the reverse.
#include <windows.h>

#include "module/ComponentKeys.h"

namespace OrvexWebAPI {

class CzorActiveXModule;

// A failure of the standard registration is answered as it is, before any of
// the component's own keys is written; a failure among those keys (or any
// other exception) is SELFREG_E_CLASS.
HRESULT RegisterComponent(CzorActiveXModule& module, RegistrationScope scope);
// Always S_OK once it ran: what could not be removed is not reported.
HRESULT UnregisterComponent(CzorActiveXModule& module, RegistrationScope scope);

}  // namespace OrvexWebAPI
