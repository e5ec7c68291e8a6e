/*
 * Plays the container for a control under test: a client site and an in-place site in one object,
 * with a window, a rectangle and a page moniker chosen by the test. The control reaches the second
 * interface through QueryInterface on the first. Calls from the control are counted or recorded
 * but change nothing else, so a test can check them afterwards. HostWindow supplies a real parent
 * window, and PumpMessages lets pending window messages run.
 */
#include "support/ControlTestSite.h"

using Microsoft::WRL::ComPtr;

namespace ZorTest {

ControlTestSite::ControlTestSite(HWND window, const RECT& place, ComPtr<IMoniker> moniker)
    : window_(window), place_(place), moniker_(std::move(moniker)) {}

ComPtr<ControlTestSite> ControlTestSite::Make(HWND window, const RECT& place, ComPtr<IMoniker> moniker) {
    // The ComPtr adds a reference of its own, so references_ has to start at zero for the last
    // Release to reach the delete.
    return ComPtr<ControlTestSite>(new ControlTestSite(window, place, std::move(moniker)));
}

STDMETHODIMP ControlTestSite::QueryInterface(REFIID riid, void** object) {
    if (object == nullptr) return E_POINTER;
    IUnknown* found = nullptr;
    if (riid == IID_IUnknown || riid == IID_IOleClientSite)
        found = static_cast<IOleClientSite*>(this);
    else if (riid == IID_IOleWindow || riid == IID_IOleInPlaceSite)
        found = static_cast<IOleInPlaceSite*>(this);
    *object = found;
    // The caller's pointer has been set to null by now, as COM requires on failure.
    if (found == nullptr) return E_NOINTERFACE;
    found->AddRef();
    return S_OK;
}

STDMETHODIMP_(ULONG) ControlTestSite::Release() {
    // The count is kept in a local because members may not be touched after the delete.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
}

STDMETHODIMP ControlTestSite::GetMoniker(DWORD assign, DWORD which, IMoniker** moniker) {
    if (moniker == nullptr) return E_POINTER;
    // Recorded before the moniker is checked, so a test can see what was asked for even when the
    // site has no page address.
    moniker_assign_ = assign;
    moniker_which_ = which;
    *moniker = nullptr;
    if (!moniker_) return E_NOTIMPL;
    // CopyTo adds a reference, which the caller must release.
    return moniker_.CopyTo(moniker);
}

STDMETHODIMP ControlTestSite::GetContainer(IOleContainer** container) {
    if (container == nullptr) return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP ControlTestSite::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    // A site made without a window fails here, which suits tests that never activate the control.
    return window_ ? S_OK : E_FAIL;
}

STDMETHODIMP ControlTestSite::OnInPlaceActivate() {
    ++activations_;
    return S_OK;
}

STDMETHODIMP ControlTestSite::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
    if (frame == nullptr || document == nullptr || position == nullptr || clip == nullptr || info == nullptr)
        return E_POINTER;
    *frame = nullptr;
    *document = nullptr;
    *position = place_;
    *clip = place_;
    // Position and clip are the same rectangle, so no part of the control is cut off. There is no
    // frame or document object and no accelerator table.
    info->fMDIApp = FALSE;
    info->hwndFrame = window_;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
}

STDMETHODIMP ControlTestSite::OnInPlaceDeactivate() {
    ++deactivations_;
    return S_OK;
}

STDMETHODIMP ControlTestSite::OnPosRectChange(LPCRECT position) {
    if (position == nullptr) return E_POINTER;
    // The request is only noted: the site does not send the control a new rectangle.
    position_requests_.push_back(*position);
    return S_OK;
}

namespace {

constexpr wchar_t kHostClass[] = L"ZorTestHostWindow";

void RegisterHostClass() {
    // The static makes registration happen once per process, as registering the same class name
    // again would fail.
    static const bool registered = [] {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kHostClass;
        return RegisterClassExW(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace

HostWindow::HostWindow() {
    RegisterHostClass();
    // WS_CLIPCHILDREN keeps the host from painting over the control's child window.
    window_ = CreateWindowExW(0, kHostClass, L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640,
                              480, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HostWindow::~HostWindow() {
    if (window_ != nullptr) DestroyWindow(window_);
}

void PumpMessages() {
    MSG message;
    // PeekMessage returns at once when the queue is empty, so this does not wait for messages
    // still to come. WM_QUIT is taken out like any other message and does not end the loop.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace ZorTest
