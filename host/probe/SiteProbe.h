/*
 * Plays the OLE embedded object towards its container and a scriptable object towards the page.
 * The container passes a site in through SetClientSite and DoVerb, and the object keeps it in its
 * own fields, next to a text trail of events. Script reaches the private methods through the
 * member table that the dispatch base is given. IOleObject calls with no part in this are answered
 * inline with a fixed result.
 */
#pragma once
// A stand-in control for testing the host: it records how it is sited and
// answers it to script, runs script functions as a control runs its callbacks,
// and holds files open as another program would.
#include <windows.h>
#include <ole2.h>
#include <objsafe.h>
#include <wrl/client.h>

#include <string>
#include <vector>

#include "NamedDispatch.h"
#include "framework/Owners.h"

class SiteProbe : public NamedDispatch<SiteProbe>, public IOleObject, public IObjectSafety {
public:
    SiteProbe();
    virtual ~SiteProbe();

    IUnknown* InterfaceFor(REFIID riid);
    static long LiveObjects();

    // Declared without a bound, so code that includes this header cannot take its size and needs
    // kMemberCount beside it.
    static const DispatchMember<SiteProbe> kMembers[];
    static const size_t kMemberCount;
    static const wchar_t kObjectName[];

    // IOleObject
    STDMETHODIMP SetClientSite(IOleClientSite* site) override;
    STDMETHODIMP GetClientSite(IOleClientSite** site) override;
    STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    STDMETHODIMP Close(DWORD) override;
    STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    // Refuses without writing the out pointer, as the other E_NOTIMPL stubs do, so a caller must
    // test the result before reading it.
    STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    STDMETHODIMP DoVerb(LONG verb, LPMSG, IOleClientSite* site, LONG, HWND parent, LPCRECT place) override;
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

    // IObjectSafety
    STDMETHODIMP GetInterfaceSafetyOptions(REFIID riid, DWORD* supported, DWORD* enabled) override;
    STDMETHODIMP SetInterfaceSafetyOptions(REFIID riid, DWORD mask, DWORD enabled) override;

private:
    // The script methods share one signature, so a single member pointer type fits them all.
    void GetVersion(const ScriptArgs& args, ScriptResult& result);
    void SiteUrl(const ScriptArgs& args, ScriptResult& result);
    void InPlaceWindow(const ScriptArgs& args, ScriptResult& result);
    void Trail(const ScriptArgs& args, ScriptResult& result);
    void Leak(const ScriptArgs& args, ScriptResult& result);
    void Run(const ScriptArgs& args, ScriptResult& result);
    void RunLater(const ScriptArgs& args, ScriptResult& result);
    void HoldFile(const ScriptArgs& args, ScriptResult& result);
    void ReleaseFiles(const ScriptArgs& args, ScriptResult& result);

    void Record(const std::wstring& event);

    // An owning reference. A container normally holds its object too, so the two keep each other
    // alive until this pointer is reset.
    Microsoft::WRL::ComPtr<IOleClientSite> site_;
    Microsoft::WRL::ComPtr<IOleInPlaceSite> inPlaceSite_;
    // A plain handle: destroying this member does nothing to the window.
    HWND window_ = nullptr;
    std::wstring trail_;
    std::vector<OrvexWebAPI::UniqueFile> heldFiles_;
};
