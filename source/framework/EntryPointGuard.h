#pragma once
// What a COM entry point answers when the work behind it throws: no exception
// may cross into its caller (the platform, a container, a script engine),
// whose frames know nothing of them. Running out of memory answers
// E_OUTOFMEMORY, any other exception E_UNEXPECTED.
#include <windows.h>

#include <new>
#include <type_traits>

namespace OrvexWebAPI {

// work answers an HRESULT, or nothing (then S_OK).
template <class Work>
HRESULT GuardEntryPoint(Work&& work) noexcept {
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            return S_OK;
        } else {
            return work();
        }
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

}  // namespace OrvexWebAPI
