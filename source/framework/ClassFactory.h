#pragma once
// The class object of a creatable class. The module caches it in a slot
// whose own reference does not lock the module; while anyone else holds a
// reference, the class object holds exactly one module lock (taken when the
// count rises to 2, given back when it falls to 1).
#include <windows.h>
#include <unknwn.h>

#include <new>

#include "framework/ModuleLock.h"
#include "framework/ReferenceCount.h"

namespace OrvexWebAPI {

class ClassFactory final : public IClassFactory {
public:
    using Creator = HRESULT (*)(IUnknown* outer, REFIID riid, void** object);

    // A new class object whose one reference is handed to *factory.
    static HRESULT Create(Creator creator, IClassFactory** factory) {
        if (factory == nullptr) return E_POINTER;
        *factory = new (std::nothrow) ClassFactory(creator);
        return *factory ? S_OK : E_OUTOFMEMORY;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        const bool known = riid == IID_IUnknown || riid == IID_IClassFactory;
        return AnswerQuery(known ? static_cast<IClassFactory*>(this) : nullptr, object);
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
    // An outer object may only ask for the inner object's own IUnknown.
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer != nullptr && riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        return creator_(outer, riid, object);
    }
    STDMETHODIMP LockServer(BOOL lock) override {
        if (lock)
            LockModule();
        else
            UnlockModule();
        return S_OK;
    }

private:
    explicit ClassFactory(Creator creator) : creator_(creator) {}
    ~ClassFactory() = default;

    const Creator creator_;
    volatile LONG references_ = 1;
};

}  // namespace OrvexWebAPI
