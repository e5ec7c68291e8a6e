#include "CommandLinePath.h"

#include <windows.h>

#include "TextCodec.h"

namespace {

// Wine's own export, absent on Windows: the DOS name of a Unix path, on the
// process heap.
using DosFileNameFn = WCHAR*(CDECL*)(const char* unixName);

DosFileNameFn DosFileName() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return nullptr;
    return reinterpret_cast<DosFileNameFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "wine_get_dos_file_name")));
}

}  // namespace

std::wstring CommandLinePath(const std::wstring& given) {
    if (given.empty() || given[0] != L'/') return given;
    const DosFileNameFn convert = DosFileName();
    if (convert == nullptr) return given;
    WCHAR* dos = convert(ToUtf8(given).c_str());
    if (dos == nullptr) return given;
    std::wstring path(dos);
    HeapFree(GetProcessHeap(), 0, dos);
    return path;
}
