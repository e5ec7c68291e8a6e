#pragma once
// Making an object of a COM class: the constructor, then the final
// construction step, each with its exceptions turned into a result. An
// object whose final construction fails is destroyed without a final release:
// it was never handed out.
#include <windows.h>

#include <memory>
#include <new>
#include <utility>

namespace OrvexWebAPI {

// On success *made holds the object with the creator's one reference.
template <class Object, class... Args>
HRESULT ConstructObject(Object** made, Args&&... args) noexcept {
    *made = nullptr;
    std::unique_ptr<Object> object;
    HRESULT hr;
    try {
        object.reset(new Object(std::forward<Args>(args)...));
        hr = object->FinalConstruct();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    if (FAILED(hr)) return hr;
    *made = object.release();
    return S_OK;
}

}  // namespace OrvexWebAPI
