#pragma once
// The file path of the module this code is linked into (the DLL, or a test
// program that links the control directly), however long: an install folder
// may lie deeper than MAX_PATH, where some of the platform's loaders only
// take the path's short form.
#include <windows.h>

#include <string>

namespace OrvexWebAPI {

// The whole path. Throws std::bad_alloc when the text cannot be held.
HRESULT GetModulePath(std::wstring* path);

// The short form of an existing file's path, or empty when there is none.
// Throws std::bad_alloc.
std::wstring ShortFormOfPath(const std::wstring& path);

}  // namespace OrvexWebAPI
