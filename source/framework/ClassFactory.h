#pragma once
// The class object of a creatable class T. Cached by the module in a slot
// whose own reference does not lock the module; while anyone else holds a
// reference, the factory holds exactly one module lock.
#include <windows.h>
#include <unknwn.h>

#include "framework/ComObject.h"
#include "framework/ModuleLock.h"

namespace OrvexWebAPI {

template <class T>
class ClassFactory final : public IClassFactory {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *object = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override {
        const LONG count = InterlockedIncrement(&references_);
        if (count == 2) LockModule();
        return static_cast<ULONG>(count);
    }
    STDMETHODIMP_(ULONG) Release() override {
        const LONG count = InterlockedDecrement(&references_);
        if (count == 1) UnlockModule();
        if (count == 0) delete this;
        return static_cast<ULONG>(count);
    }
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        return T::CreateInstance(outer, riid, object);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    volatile LONG references_ = 1;
};

}  // namespace OrvexWebAPI
