#pragma once
// A function exported by a loaded module, as the pointer type the caller
// knows it by (GetProcAddress answers one pointer type for every export).
// Null when the module or the export is missing.
#include <windows.h>

namespace OrvexWebAPI {

template <class Function>
Function ExportedFunction(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace OrvexWebAPI
