#pragma once
// Resource numbers of the module, as resources/zorActiveX.rc assigns them.
#include <windows.h>

namespace OrvexWebAPI {

constexpr UINT kModuleScriptId = 101;   // REGISTRY: the module's own (empty) script
constexpr UINT kToolboxBitmapId = 106;  // BITMAP: named by the class script
constexpr UINT kClassScriptId = 107;    // REGISTRY: the control class
constexpr const wchar_t kRegistryScriptType[] = L"REGISTRY";

}  // namespace OrvexWebAPI
