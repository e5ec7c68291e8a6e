#pragma once
// An outer object for aggregated creation: it keeps the inner object's own
// IUnknown and hands out the inner's interfaces as its own. It lives on the
// test's stack and counts its references without destroying itself.
#include <windows.h>
#include <unknwn.h>
#include <wrl/client.h>

namespace ZorTest {

class OuterObject final : public IUnknown {
public:
    STDMETHODIMP QueryInterface(REFIID riid, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(this);
            AddRef();
            return S_OK;
        }
        if (!inner) {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        return inner->QueryInterface(riid, object);
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }

    ULONG references = 1;
    Microsoft::WRL::ComPtr<IUnknown> inner;
};

}  // namespace ZorTest
