#pragma once
// The platform's standard self-registration of the module: the module
// script, every class's script and the embedded type library, written to the
// machine's classes or, in per-user mode, to the current user's.
#include <windows.h>

#include "module/RegistryScript.h"

namespace OrvexWebAPI {

class CzorActiveXModule;

// Both run their scripts through one registrar from createRegistrar.
HRESULT RegisterServer(CzorActiveXModule& module, RegistrarFactory createRegistrar = CreateRegistrar);
// Removes what it can and answers the first failure.
HRESULT UnregisterServer(CzorActiveXModule& module, RegistrarFactory createRegistrar = CreateRegistrar);

}  // namespace OrvexWebAPI
