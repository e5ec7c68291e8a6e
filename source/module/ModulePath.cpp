#include "module/ModulePath.h"

#include "framework/ModuleLock.h"

namespace OrvexWebAPI {

HRESULT GetModulePath(std::wstring* path) {
    if (path == nullptr) return E_POINTER;
    // Paths may exceed MAX_PATH; a result that fills the buffer was cut short.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        path->assign(size, L'\0');
        const DWORD length = GetModuleFileNameW(ModuleInstance(), &(*path)[0], size);
        if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
        if (length < size) {
            path->resize(length);
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
}

}  // namespace OrvexWebAPI
