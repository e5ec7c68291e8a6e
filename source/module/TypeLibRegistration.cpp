/*
 * Loads the module's type library and enters it in, or removes it from, the registry for the
 * machine or the current user. Both functions load the library first, then branch on perUser: the
 * machine branch calls the automation library directly, while the user branch switches on per-user
 * mode and calls a function found at run time. A failed step returns its HRESULT at once, and
 * nothing is rolled back.
 */
#include "module/TypeLibRegistration.h"

#include <oleauto.h>
#include <wrl/client.h>

#include "framework/ExportedFunction.h"
#include "framework/ModuleTypeLib.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

using RegisterForUser = HRESULT(WINAPI*)(ITypeLib*, OLECHAR*, OLECHAR*);
using UnregisterForUser = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);
using EnablePerUser = void(WINAPI*)();

// The per-user functions are missing from older automation libraries (and
// OaEnablePerUserTLibRegistration from Wine), so they are looked up.
template <class Function>
Function AutomationFunction(const char* name) {
    return ExportedFunction<Function>(GetModuleHandleW(L"oleaut32.dll"), name);
}

// Does nothing when the export is absent; the per-user function looked up next decides whether the
// call can go on.
void EnablePerUserTypeLibs() {
    if (auto enable = AutomationFunction<EnablePerUser>("OaEnablePerUserTLibRegistration")) enable();
}

}  // namespace

HRESULT RegisterModuleTypeLib(const std::wstring& modulePath, bool perUser) {
    ComPtr<ITypeLib> library;
    // Registered under the path it was loaded from, which the platform can
    // load it from again (to unregister it, too).
    std::wstring path;
    HRESULT hr = LoadModuleTypeLib(modulePath, library.GetAddressOf(), &path);
    if (FAILED(hr)) return hr;
    // The API takes a non-const OLECHAR*, hence &path[0] rather than c_str(). The null argument
    // means no help folder.
    if (!perUser) return RegisterTypeLib(library.Get(), &path[0], nullptr);
    EnablePerUserTypeLibs();
    auto registerForUser = AutomationFunction<RegisterForUser>("RegisterTypeLibForUser");
    // Fails here instead of falling back to the machine-wide call, which would write outside the
    // user's classes.
    if (registerForUser == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return registerForUser(library.Get(), &path[0], nullptr);
}

HRESULT UnregisterModuleTypeLib(const std::wstring& modulePath, bool perUser) {
    ComPtr<ITypeLib> library;
    HRESULT hr = LoadModuleTypeLib(modulePath, library.GetAddressOf());
    if (FAILED(hr)) return hr;
    TLIBATTR* attributes = nullptr;
    hr = library->GetLibAttr(&attributes);
    if (FAILED(hr)) return hr;
    // ReleaseTLibAttr frees the structure, so the identifying fields are copied out before it and
    // the copy is used for the removal below.
    const TLIBATTR copy = *attributes;
    library->ReleaseTLibAttr(attributes);
    if (!perUser) return UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
    EnablePerUserTypeLibs();
    auto unregisterForUser = AutomationFunction<UnregisterForUser>("UnRegisterTypeLibForUser");
    if (unregisterForUser == nullptr) return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    return unregisterForUser(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
}

}  // namespace OrvexWebAPI
