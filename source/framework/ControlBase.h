#pragma once
// The standard interfaces of an always-windowed control: embedding and
// in-place activation (its window is a child of the site's window), the view,
// persistence without properties of its own, scripting safety, class
// information and quick activation. Nothing of a control's behaviour lives
// here; a control class derives from ControlBase and
//   - passes its class identifier and miscellaneous status bits,
//   - answers InterfaceFor with its own interfaces, falling back to
//     ControlInterfaceFor for these,
//   - overrides the window and drawing handlers it needs.
// The object's IUnknown comes from ComObject<T> or AggregatedComObject<T>.
// No exception leaves an interface method: what a handler of the control
// throws is answered as framework/EntryPointGuard.h says.
// All of it runs on the thread that created the control (apartment model).
#include <windows.h>
#include <objsafe.h>
#include <ocidl.h>
#include <oleidl.h>
#include <wrl/client.h>

#include "framework/ControlWindowClass.h"

namespace OrvexWebAPI {

class ControlBase : public IOleObject,
                    public IOleInPlaceObject,
                    public IOleInPlaceActiveObject,
                    public IViewObject2,
                    public IPersistStreamInit,
                    public IPersistPropertyBag,
                    public IObjectSafety,
                    public IProvideClassInfo2,
                    public IQuickActivate {
public:
    static constexpr DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

    ControlBase(REFCLSID classId, DWORD miscStatus);
    virtual ~ControlBase();
    ControlBase(const ControlBase&) = delete;
    ControlBase& operator=(const ControlBase&) = delete;

    // The interface of the whole object for an identifier, or null.
    virtual IUnknown* InterfaceFor(REFIID riid) = 0;

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD saveOption) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* activeSite, LONG, HWND, LPCRECT) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return OLE_S_USEREG; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID* classId) override;
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
    STDMETHODIMP Advise(IAdviseSink* sink, DWORD* connection) override;
    STDMETHODIMP Unadvise(DWORD connection) override;
    STDMETHODIMP EnumAdvise(IEnumSTATDATA** advises) override;
    STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IOleWindow, IOleInPlaceObject
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    STDMETHODIMP InPlaceDeactivate() override;
    STDMETHODIMP UIDeactivate() override { return S_OK; }
    STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
    STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

    // IOleInPlaceActiveObject
    STDMETHODIMP TranslateAccelerator(LPMSG) override { return S_FALSE; }
    STDMETHODIMP OnFrameWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP OnDocWindowActivate(BOOL) override { return S_OK; }
    STDMETHODIMP ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) override { return S_OK; }
    STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }

    // IViewObject, IViewObject2
    STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspectInfo, DVTARGETDEVICE* target, HDC targetInfo,
                      HDC drawContext, LPCRECTL bounds, LPCRECTL metafileBounds,
                      BOOL(STDMETHODCALLTYPE* proceed)(ULONG_PTR), ULONG_PTR proceedArgument) override;
    STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE**) override { return E_NOTIMPL; }
    STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override;
    STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
    STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* target, LPSIZEL size) override;

    // IPersist, IPersistStreamInit, IPersistPropertyBag: no properties.
    STDMETHODIMP GetClassID(CLSID* classId) override;
    STDMETHODIMP IsDirty() override { return S_FALSE; }
    STDMETHODIMP Load(LPSTREAM) override { return S_OK; }
    STDMETHODIMP Save(LPSTREAM, BOOL) override { return S_OK; }
    STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
    STDMETHODIMP InitNew() override { return S_OK; }
    STDMETHODIMP Load(IPropertyBag*, IErrorLog*) override { return S_OK; }
    STDMETHODIMP Save(IPropertyBag*, BOOL, BOOL) override { return S_OK; }

    // IObjectSafety
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

    // IProvideClassInfo, IProvideClassInfo2
    STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
    STDMETHODIMP GetGUID(DWORD kind, GUID* guid) override;

    // IQuickActivate
    STDMETHODIMP QuickActivate(QACONTAINER* container, QACONTROL* control) override;
    STDMETHODIMP SetContentExtent(LPSIZEL size) override;
    STDMETHODIMP GetContentExtent(LPSIZEL size) override;

protected:
    // The interfaces above for an identifier, or null.
    IUnknown* ControlInterfaceFor(REFIID riid);

    IOleClientSite* ClientSite() const { return client_site_.Get(); }
    // The control's window while it exists, else null.
    HWND Window() const { return window_; }

    // The window procedure's messages for the control: the window exists
    // (Window() is set) when OnWindowCreated runs.
    virtual void OnWindowCreated() {}
    virtual void OnWindowMoved() {}
    virtual void OnWindowSized() {}
    // After the framework has told the site about the focus.
    virtual void OnFocusGained() {}
    // The view is asked to draw (IViewObject::Draw, WM_PAINT).
    virtual void OnDraw(HDC, const RECT&) {}
    // The container is done with the control: it closed it or took its site
    // away. Script objects the control holds (callbacks) may lead back to it,
    // a cycle its final release would never break, so it lets go of them
    // here. Runs after the framework's own work, with the object kept alive:
    // releasing may end other objects, this one's other references included.
    virtual void ReleaseScriptObjects() {}

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();
    void TellSiteAboutFocus(BOOL focus);

    HRESULT InPlaceActivate();
    HRESULT ReleaseScriptObjectsKeepingAlive();
    HRESULT CreateControlWindow(HWND parent, const RECT& position);
    void DestroyControlWindow();
    IOleAdviseHolder* AdviseHolder();

    // First, so that the class outlives the window.
    ControlWindowClassUse window_class_;
    const CLSID class_id_;
    const DWORD misc_status_;
    Microsoft::WRL::ComPtr<IOleClientSite> client_site_;
    Microsoft::WRL::ComPtr<IOleInPlaceSite> in_place_site_;
    Microsoft::WRL::ComPtr<IOleAdviseHolder> advise_holder_;
    Microsoft::WRL::ComPtr<IAdviseSink> view_sink_;
    DWORD view_aspects_ = 0;
    DWORD view_flags_ = 0;
    DWORD safety_enabled_ = 0;
    HWND window_ = nullptr;
    bool in_place_active_ = false;
    RECT position_{};
    // In HIMETRIC units, as the container speaks.
    SIZEL extent_;
};

}  // namespace OrvexWebAPI
