#pragma once
// The type library embedded in the module (resource TYPELIB 1), registered
// for the machine or, in per-user mode, for the current user, under a path
// the platform can load it from (framework/ModuleTypeLib.h).
#include <windows.h>

#include <string>

namespace OrvexWebAPI {

HRESULT RegisterModuleTypeLib(const std::wstring& modulePath, bool perUser);
HRESULT UnregisterModuleTypeLib(const std::wstring& modulePath, bool perUser);

}  // namespace OrvexWebAPI
