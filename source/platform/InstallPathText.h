#pragma once
// The text rules that turn the registry's install folder into library paths.
// Free of the platform: the WOW64 answer is given by the caller.
#include <cstddef>
#include <cstdint>
#include <string>

namespace OrvexWebAPI {

// Capacity of a library path in UTF-16 units, terminator included.
constexpr size_t kLibraryPathUnits = 256;

// Removes every trailing blank, tab, form feed, vertical tab, line feed,
// carriage return and backslash; under WOW64 the first "Program Files\"
// becomes "Program Files (x86)\".
std::wstring CleanInstallPath(std::wstring path, bool underWow64);

// The buffer form: cleans the terminated text in path (of capacity *length
// characters), writes it back cut to the capacity minus one and terminated,
// and sets *length to the cleaned text's full length. 0, or -1 when an
// argument is missing.
int32_t ResolveInstallPathText(wchar_t* path, uint32_t* length, bool underWow64);

// folder + "\" + fileName, cut to fit kLibraryPathUnits with its terminator.
std::wstring JoinLibraryPath(const std::wstring& folder, const std::wstring& fileName);

// Whether path still names fileName: a path cut to the bound names some other
// file (the loader would even add ".dll" to a cut name), so it is not loaded.
bool NamesLibrary(const std::wstring& path, const std::wstring& fileName);

}  // namespace OrvexWebAPI
