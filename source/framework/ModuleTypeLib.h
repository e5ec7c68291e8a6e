#pragma once
// The type library embedded in a module file, loaded without registering it.
// The platform's loader refuses long paths (Wine's answers
// TYPE_E_CANTLOADLIBRARY from 260 characters on, and for some shorter ones,
// with or without the \\?\ prefix), so a path it refuses is tried again in
// its short form.
#include <windows.h>
#include <oaidl.h>

#include <string>

namespace OrvexWebAPI {

// On success *loadedFrom (when given) is the path that was loaded: the one
// the platform can load the library from again. Throws std::bad_alloc.
HRESULT LoadModuleTypeLib(const std::wstring& modulePath, ITypeLib** library, std::wstring* loadedFrom = nullptr);

}  // namespace OrvexWebAPI
