// Calls one registration entry point of a DLL in a process of its own, so
// that the DLL's process-wide per-user switch starts off for every call.
//   RegistrationRunner [--no-com] DLL ENTRY [INSTALL COMMANDLINE]
// ENTRY is DllRegisterServer, DllUnregisterServer, their ForCurrentUser forms
// or DllInstall (INSTALL 0 or 1). The exit code is the entry point's result.
#include <windows.h>
#include <objbase.h>

#include <cwchar>
#include <string>

namespace {

using Entry = HRESULT(WINAPI*)();
using Install = HRESULT(WINAPI*)(BOOL, LPCWSTR);

template <class Function>
Function Lookup(HMODULE module, const std::wstring& name) {
    const std::string narrow(name.begin(), name.end());
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, narrow.c_str())));
}

HRESULT Run(int argc, wchar_t** argv) {
    int next = 1;
    const bool withCom = !(argc > next && std::wcscmp(argv[next], L"--no-com") == 0);
    if (!withCom) ++next;
    if (argc < next + 2) return E_INVALIDARG;
    const wchar_t* dll = argv[next];
    const std::wstring entry = argv[next + 1];
    if (withCom && FAILED(OleInitialize(nullptr))) return E_UNEXPECTED;
    HMODULE module = LoadLibraryW(dll);
    if (module == nullptr) return HRESULT_FROM_WIN32(GetLastError());
    HRESULT hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    if (entry == L"DllInstall") {
        if (auto install = Lookup<Install>(module, entry))
            hr = argc > next + 2
                     ? install(std::wcscmp(argv[next + 2], L"1") == 0, argc > next + 3 ? argv[next + 3] : nullptr)
                     : E_INVALIDARG;
    } else if (auto call = Lookup<Entry>(module, entry)) {
        hr = call();
    }
    FreeLibrary(module);
    if (withCom) OleUninitialize();
    return hr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) { return static_cast<int>(Run(argc, argv)); }
