#pragma once
// The engine's view of the host: the named items, the host window, and where
// script errors go (ScriptErrors, which writes them to stderr as
// FILE:LINE:COLUMN: DESCRIPTION).
#include <windows.h>
#include <activscp.h>
#include <wrl/client.h>

#include <string>
#include <utility>
#include <vector>

#include "ScriptErrors.h"

class ScriptSite : public IActiveScriptSite, public IActiveScriptSiteWindow {
public:
    // `errors` outlives the site: the engine is closed before the run ends.
    ScriptSite(HWND window, ScriptErrors& errors);
    virtual ~ScriptSite() = default;

    IUnknown* InterfaceFor(REFIID riid);
    void AddItem(const std::wstring& name, Microsoft::WRL::ComPtr<IUnknown> item);
    // The source context cookie under which errors in that file come back.
    DWORD AddSource(const std::wstring& name);
    void ClearItems() { items_.clear(); }

    // IActiveScriptSite
    STDMETHODIMP GetLCID(LCID* lcid) override;
    STDMETHODIMP GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) override;
    STDMETHODIMP GetDocVersionString(BSTR* version) override;
    STDMETHODIMP OnScriptTerminate(const VARIANT* result, const EXCEPINFO* exception) override;
    STDMETHODIMP OnStateChange(SCRIPTSTATE state) override;
    STDMETHODIMP OnScriptError(IActiveScriptError* error) override;
    STDMETHODIMP OnEnterScript() override;
    STDMETHODIMP OnLeaveScript() override;

    // IActiveScriptSiteWindow
    STDMETHODIMP GetWindow(HWND* window) override;
    STDMETHODIMP EnableModeless(BOOL enable) override;

private:
    std::wstring SourceName(DWORD cookie) const;
    ScriptErrorReport ReadReport(IActiveScriptError* error) const;

    HWND window_;
    ScriptErrors& errors_;
    std::vector<std::pair<std::wstring, Microsoft::WRL::ComPtr<IUnknown>>> items_;
    std::vector<std::wstring> sources_;
};
