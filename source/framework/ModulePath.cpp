#include "framework/ModulePath.h"

#include <algorithm>

#include "framework/ModuleLock.h"

namespace OrvexWebAPI {

namespace {
// The longest path the platform knows, with its terminating NUL.
constexpr DWORD kLongestPath = 32768;
}  // namespace

HRESULT GetModulePath(std::wstring* path) {
    if (path == nullptr) return E_POINTER;
    // A result that fills the buffer was cut short.
    for (DWORD size = MAX_PATH;; size = std::min(size * 2, kLongestPath)) {
        path->assign(size, L'\0');
        const DWORD length = GetModuleFileNameW(ModuleInstance(), &(*path)[0], size);
        if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
        if (length < size) {
            path->resize(length);
            return S_OK;
        }
        if (size == kLongestPath) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    }
}

std::wstring ShortFormOfPath(const std::wstring& path) {
    std::wstring shortForm;
    // The size asked for counts the terminating NUL, the length answered does not.
    DWORD size = GetShortPathNameW(path.c_str(), nullptr, 0);
    while (size > shortForm.size()) {
        shortForm.assign(size, L'\0');
        size = GetShortPathNameW(path.c_str(), &shortForm[0], size);
    }
    shortForm.resize(size);
    return shortForm;
}

}  // namespace OrvexWebAPI
