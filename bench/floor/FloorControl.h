#pragma once
// The floor control: created and sited by the page host as the control is,
// dispatched through its own type information, each method the least work
// of its kind.
#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include "BenchFloor_h.h"
#include "EventPoster.h"
#include "FloorAgent.h"
#include "FloorWindow.h"
#include "framework/TypeInfoDispatch.h"

class FloorControl : public OrvexWebAPI::TypeInfoDispatch<IBenchFloor, &IID_IBenchFloor>, public IOleObject {
public:
    virtual ~FloorControl() = default;

    IUnknown* InterfaceFor(REFIID riid);
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() { Close(OLECLOSE_NOSAVE); }

    // Runs the page's function for one posted event, on the page's thread.
    void Deliver(long number);

    // IBenchFloor
    STDMETHODIMP getVersion(BSTR* version) override;
    // A result after the update gate, as an agent call's: "pluginRetCode" 17
    // while the last update is overdue, else 0.
    STDMETHODIMP getGatedResult(VARIANT* result) override;
    STDMETHODIMP decode(BSTR b64, LONG* bytes) override;
    // Decoded, written to path, handed to the agent the control loaded, removed.
    STDMETHODIMP installPackage(BSTR b64, BSTR path, LONG* status) override;
    STDMETHODIMP fireEvents(LONG count, VARIANT* callback) override;
    // Not a floor's work: the bench's memory column (WorkingSetPeak.h).
    STDMETHODIMP resetPeakWorkingSet(double* bytes) override;
    STDMETHODIMP peakWorkingSet(double* bytes) override;

    // IOleObject: a client site and in-place activation, nothing more.
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT place) override;
    STDMETHODIMP EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    STDMETHODIMP Update() override { return S_OK; }
    STDMETHODIMP IsUpToDate() override { return S_OK; }
    STDMETHODIMP GetUserClassID(CLSID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    STDMETHODIMP SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    STDMETHODIMP Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP Unadvise(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    STDMETHODIMP GetMiscStatus(DWORD, DWORD*) override { return E_NOTIMPL; }
    STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

private:
    Microsoft::WRL::ComPtr<IOleClientSite> site_;
    Microsoft::WRL::ComPtr<IDispatch> callback_;
    FloorAgent agent_;
    // Declared after the window: the poster's thread ends before the window goes.
    FloorWindow window_;
    EventPoster poster_;
};
