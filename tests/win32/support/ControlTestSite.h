#pragma once
// A container for one control in a test: client site, in-place site over a
// host window, and the container's moniker when one is given. It records what
// the control told it and counts its own references, so a test sees the
// control let go of it.
#include <windows.h>
#include <ole2.h>
#include <oleidl.h>
#include <wrl/client.h>

#include <vector>

namespace ZorTest {

class ControlTestSite final : public IOleClientSite, public IOleInPlaceSite {
public:
    // window may be null for a site that is never activated in place.
    ControlTestSite(HWND window, const RECT& place, Microsoft::WRL::ComPtr<IMoniker> moniker = nullptr);

    static Microsoft::WRL::ComPtr<ControlTestSite> Make(HWND window, const RECT& place,
                                                        Microsoft::WRL::ComPtr<IMoniker> moniker = nullptr);

    STDMETHODIMP QueryInterface(REFIID riid, void** object) override;
    STDMETHODIMP_(ULONG) AddRef() override { return ++references_; }
    STDMETHODIMP_(ULONG) Release() override;

    // IOleClientSite
    STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) override;
    STDMETHODIMP GetContainer(IOleContainer** container) override;
    STDMETHODIMP ShowObject() override { return S_OK; }
    STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
    STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceSite
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP CanInPlaceActivate() override { return window_ ? S_OK : S_FALSE; }
    STDMETHODIMP OnInPlaceActivate() override;
    STDMETHODIMP OnUIActivate() override { return S_OK; }
    STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                  LPRECT clip, LPOLEINPLACEFRAMEINFO info) override;
    STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
    STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnInPlaceDeactivate() override;
    STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
    STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
    STDMETHODIMP OnPosRectChange(LPCRECT position) override;

    ULONG references() const { return references_; }
    int activations() const { return activations_; }
    int deactivations() const { return deactivations_; }
    const std::vector<RECT>& positionRequests() const { return position_requests_; }
    // The last moniker request: assignment and which moniker.
    DWORD monikerAssign() const { return moniker_assign_; }
    DWORD monikerWhich() const { return moniker_which_; }

private:
    ~ControlTestSite() = default;

    ULONG references_ = 0;
    HWND window_;
    RECT place_;
    Microsoft::WRL::ComPtr<IMoniker> moniker_;
    int activations_ = 0;
    int deactivations_ = 0;
    std::vector<RECT> position_requests_;
    DWORD moniker_assign_ = 0;
    DWORD moniker_which_ = 0;
};

// A visible top-level window to site controls in; destroyed with the object.
class HostWindow {
public:
    HostWindow();
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

// Dispatches what is queued for this thread's windows.
void PumpMessages();

}  // namespace ZorTest
