#pragma once
// Reference counting and QueryInterface for the host's own COM objects. T
// provides `IUnknown* InterfaceFor(REFIID)`. Not thread-safe on purpose: every
// host object lives and is called on the page's thread only.
#include <windows.h>
#include <unknwn.h>
#include <wrl/client.h>

#include <utility>

template <class T>
class HostComObject final : public T {
public:
    template <class... Args>
    explicit HostComObject(Args&&... args) : T(std::forward<Args>(args)...) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        IUnknown* found = this->InterfaceFor(riid);
        *object = found;
        if (found == nullptr) return E_NOINTERFACE;
        found->AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    ULONG references_ = 0;
};

// Held as the complete object: T may reach IUnknown along several bases.
template <class T>
using HostPtr = Microsoft::WRL::ComPtr<HostComObject<T>>;

template <class T, class... Args>
HostPtr<T> MakeHostObject(Args&&... args) {
    return HostPtr<T>(new HostComObject<T>(std::forward<Args>(args)...));
}
