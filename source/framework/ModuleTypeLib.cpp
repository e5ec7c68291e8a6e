/*
 * Loads a type library from a module's path and, when that fails, once more from the path's short
 * form.
 */
#include "framework/ModuleTypeLib.h"

#include <oleauto.h>

#include "framework/ModulePath.h"

namespace OrvexWebAPI {

HRESULT LoadModuleTypeLib(const std::wstring& modulePath, ITypeLib** library, std::wstring* loadedFrom) {
    if (library == nullptr) return E_POINTER;
    std::wstring path = modulePath;
    HRESULT hr = LoadTypeLibEx(path.c_str(), REGKIND_NONE, library);
    if (FAILED(hr)) {
        std::wstring shortForm = ShortFormOfPath(modulePath);
        // Without a different short form a second try would only repeat the first. When the second
        // try fails too, the caller gets the first error.
        if (shortForm.empty() || shortForm == modulePath) return hr;
        if (FAILED(LoadTypeLibEx(shortForm.c_str(), REGKIND_NONE, library))) return hr;
        path = std::move(shortForm);
    }
    if (loadedFrom != nullptr) *loadedFrom = std::move(path);
    return S_OK;
}

}  // namespace OrvexWebAPI
