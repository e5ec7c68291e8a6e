#pragma once
// The install folder as the library loaders use it.
#include <windows.h>

#include <cstdint>
#include <string>

namespace OrvexWebAPI {

// Cleans the install folder text in path (capacity *length characters) as
// CleanInstallPath does, asking the platform whether the process runs under
// WOW64. 0, or -1 when an argument is missing.
int32_t ResolveInstallPath(wchar_t* path, uint32_t* length);

// The path of fileName in the install folder: "FILELOCALE" of the settings
// key, cleaned, one backslash, the name, within kLibraryPathUnits (a longer
// path is cut and will not load). False when the value cannot be read.
bool InstallLibraryPath(const wchar_t* fileName, std::wstring& path);

// The same procedure over the "FILELOCALE" value of another key.
bool InstallLibraryPathFrom(HKEY root, const wchar_t* subKey, const wchar_t* fileName, std::wstring& path);

}  // namespace OrvexWebAPI
