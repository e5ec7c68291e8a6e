#pragma once
// The COM identity of an object class T: reference counting, QueryInterface
// over T's interface table, the module lock for the object's lifetime and the
// final construction step. T provides:
//   IUnknown* InterfaceFor(REFIID)   the interface for an identifier, or null
//   HRESULT FinalConstruct()         after the constructor, before hand-out
//   void FinalRelease()              when the last reference goes (what it
//                                    throws ends there)
#include <windows.h>
#include <unknwn.h>

#include <utility>

#include "framework/ModuleLock.h"
#include "framework/ObjectConstruction.h"
#include "framework/ReferenceCount.h"

namespace OrvexWebAPI {

template <class T>
class ComObject final : public T {
public:
    template <class... Args>
    explicit ComObject(Args&&... args) : T(std::forward<Args>(args)...) {
        LockModule();
    }
    ~ComObject() override { UnlockModule(); }

    // Creates the object and asks it for riid; the object is destroyed when
    // construction fails or riid is refused.
    template <class... Args>
    static HRESULT CreateInstance(REFIID riid, void** object, Args&&... args) {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        ComObject* made = nullptr;
        const HRESULT hr = ConstructObject(&made, std::forward<Args>(args)...);
        if (FAILED(hr)) return hr;
        const HRESULT asked = made->QueryInterface(riid, object);
        made->Release();
        return asked;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        return AnswerQuery(this->InterfaceFor(riid), object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    STDMETHODIMP_(ULONG) Release() override {
        return DropReference(references_, [this] { FinishObject(this); });
    }

private:
    // The creator's reference, held through the final construction step.
    volatile LONG references_ = 1;
};

}  // namespace OrvexWebAPI
