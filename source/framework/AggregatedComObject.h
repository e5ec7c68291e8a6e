#pragma once
// An object of class T living inside an outer object (aggregation). The outer
// holds the inner, non-delegating IUnknown; every interface of T delegates
// its IUnknown to the outer, so the two share one identity. The outer is not
// referenced (that would be a cycle). T provides what ComObject<T> needs.
#include <windows.h>
#include <unknwn.h>

#include <utility>

#include "framework/ModuleLock.h"
#include "framework/ObjectConstruction.h"
#include "framework/ReferenceCount.h"

namespace OrvexWebAPI {

template <class T>
class AggregatedComObject final : public T {
public:
    template <class... Args>
    explicit AggregatedComObject(IUnknown* outer, Args&&... args)
        : T(std::forward<Args>(args)...), outer_(outer), inner_(*this) {
        LockModule();
    }
    ~AggregatedComObject() override { UnlockModule(); }

    // The outer may only ask for the inner IUnknown; that is what it keeps.
    template <class... Args>
    static HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object, Args&&... args) {
        if (object == nullptr) return E_POINTER;
        *object = nullptr;
        if (outer == nullptr) return E_INVALIDARG;
        if (riid != IID_IUnknown) return CLASS_E_NOAGGREGATION;
        AggregatedComObject* made = nullptr;
        const HRESULT hr = ConstructObject(&made, outer, std::forward<Args>(args)...);
        if (FAILED(hr)) return hr;
        *object = static_cast<IUnknown*>(&made->inner_);
        return S_OK;
    }

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override { return outer_->QueryInterface(riid, object); }
    STDMETHODIMP_(ULONG) AddRef() override { return outer_->AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return outer_->Release(); }

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(AggregatedComObject& owner) : owner_(owner) {}

        // Interfaces other than the inner IUnknown are T's: their reference
        // goes to the outer, as the outer hands them on as its own.
        STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
            return AnswerQuery(riid == IID_IUnknown ? this : owner_.InterfaceFor(riid), object);
        }
        STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
        STDMETHODIMP_(ULONG) Release() override {
            return DropReference(references_, [this] { FinishObject(&owner_); });
        }

    private:
        AggregatedComObject& owner_;
        // The creator's reference, handed to the outer.
        volatile LONG references_ = 1;
    };

    IUnknown* const outer_;
    InnerUnknown inner_;
};

}  // namespace OrvexWebAPI
