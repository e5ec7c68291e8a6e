/*
 * Builds the full path of a library from the install folder stored in the registry. The folder is
 * read as text, cleaned with regard to WOW64 and joined to the file name; the text rules
 * themselves live in InstallPathText.
 */
#include "platform/InstallPath.h"

#include "framework/ExportedFunction.h"
#include "platform/InstallPathText.h"
#include "platform/Registry.h"

namespace OrvexWebAPI {

namespace {
using IsWow64ProcessFunction = BOOL(WINAPI*)(HANDLE, PBOOL);

// Looked up at run time: not every system the control runs on exports it.
bool RunsUnderWow64() {
    const auto isWow64Process =
        ExportedFunction<IsWow64ProcessFunction>(GetModuleHandleW(L"kernel32"), "IsWow64Process");
    BOOL wow64 = FALSE;
    // A missing export or a failed call counts as not running under WOW64, and the folder then
    // keeps its "Program Files" spelling.
    return isWow64Process != nullptr && isWow64Process(GetCurrentProcess(), &wow64) && wow64;
}
}  // namespace

int32_t ResolveInstallPath(wchar_t* path, uint32_t* length) {
    if (path == nullptr || length == nullptr) return -1;
    return ResolveInstallPathText(path, length, RunsUnderWow64());
}

bool InstallLibraryPath(const wchar_t* fileName, std::wstring& path) {
    return InstallLibraryPathFrom(HKEY_LOCAL_MACHINE, kSettingsKey, fileName, path);
}

bool InstallLibraryPathFrom(HKEY root, const wchar_t* subKey, const wchar_t* fileName, std::wstring& path) {
    wchar_t folder[2 * kLibraryPathUnits] = {};
    uint32_t length = kLibraryPathUnits * sizeof(wchar_t);
    if (ZORRegistry::ReadRegString(root, subKey, kInstallFolderValue, folder, &length) != 0) return false;
    // The unit changes here: the registry read counted bytes (256 * 2 = 512), the cleaning counts
    // characters (256). Its result needs no check, since both pointers are non-null.
    length = kLibraryPathUnits;
    ResolveInstallPath(folder, &length);
    path = JoinLibraryPath(folder, fileName ? fileName : L"");
    return true;
}

}  // namespace OrvexWebAPI
