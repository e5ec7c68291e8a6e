#include "CommandLinePath.h"

#include <windows.h>

#include "TextCodec.h"
#include "framework/ExportedFunction.h"

namespace {

// Wine's own export, absent on Windows: the DOS name of a Unix path, on the
// process heap.
using DosFileNameFn = WCHAR*(CDECL*)(const char* unixName);

}  // namespace

std::wstring CommandLinePath(const std::wstring& given) {
    if (given.empty() || given[0] != L'/') return given;
    const auto convert =
        OrvexWebAPI::ExportedFunction<DosFileNameFn>(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name");
    if (convert == nullptr) return given;
    WCHAR* dos = convert(ToUtf8(given).c_str());
    if (dos == nullptr) return given;
    std::wstring path(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return path;
}
