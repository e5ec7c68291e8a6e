#pragma once
// The full file path of the module this code is linked into.
#include <windows.h>

#include <string>

namespace OrvexWebAPI {

HRESULT GetModulePath(std::wstring* path);

}  // namespace OrvexWebAPI
