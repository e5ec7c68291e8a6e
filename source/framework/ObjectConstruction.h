#pragma once
// Making an object of a COM class: the constructor, then the final
// construction step, each with its exceptions turned into the result an
// entry point answers for them (framework/EntryPointGuard.h). An
// object whose final construction fails is destroyed without a final release:
// it was never handed out.
#include <windows.h>

#include <memory>
#include <utility>

#include "framework/EntryPointGuard.h"

namespace OrvexWebAPI {

// On success *made holds the object with the creator's one reference.
template <class Object, class... Args>
HRESULT ConstructObject(Object** made, Args&&... args) noexcept {
    *made = nullptr;
    std::unique_ptr<Object> object;
    const HRESULT hr = GuardEntryPoint([&] {
        object.reset(new Object(std::forward<Args>(args)...));
        return object->FinalConstruct();
    });
    if (FAILED(hr)) return hr;
    *made = object.release();
    return S_OK;
}

}  // namespace OrvexWebAPI
