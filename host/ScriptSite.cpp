/*
 * Answers the script engine's questions and passes on its events. Named items are looked up in
 * items_, and source cookies are indexes into sources_, so both lists are filled before the script
 * that needs them runs. An error is read into a ScriptErrorReport, with its place and description,
 * and handed to ScriptErrors; the enter and leave events keep that object's frame depth right,
 * which its matching of reports depends on.
 */
#include "ScriptSite.h"

#include <new>

#include "HostError.h"
#include "framework/Owners.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueBstr;

namespace {

struct Description {
    std::wstring text;
    HRESULT code;
    bool own;  // given by the exception, not made up from its code
};

// What the error says, taking ownership of the exception's strings.
Description Describe(IActiveScriptError* error) {
    EXCEPINFO info{};
    if (FAILED(error->GetExceptionInfo(&info))) return Description{L"unknown script error", S_OK, false};
    // An exception may put off filling in its strings until asked, so this runs before they are
    // read and before their ownership is taken.
    if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
    UniqueBstr source(info.bstrSource);
    UniqueBstr description(info.bstrDescription);
    UniqueBstr helpFile(info.bstrHelpFile);
    // An exception carries its code in either scode or wCode, the other being zero. ScriptErrors
    // compares this code with the status of a failed call.
    const HRESULT code = info.scode != 0 ? info.scode : static_cast<HRESULT>(info.wCode);
    if (description && SysStringLen(description.get()) > 0)
        return Description{std::wstring(description.get(), SysStringLen(description.get())), code, true};
    // The text made from the code is marked as not the exception's own, which lets ScriptErrors
    // put the held cause in its place.
    return Description{HostFailure(L"script error", static_cast<unsigned long>(code)).message, code, false};
}

}  // namespace

ScriptSite::ScriptSite(HWND window, ScriptErrors& errors) : window_(window), errors_(errors) {}

// Both bases derive from IUnknown, so the cast names one of them; IUnknown must give the same
// pointer each time, as COM compares identities by it. Null means the interface is not supported.
IUnknown* ScriptSite::InterfaceFor(REFIID riid) {
    if (riid == IID_IUnknown || riid == IID_IActiveScriptSite) return static_cast<IActiveScriptSite*>(this);
    if (riid == IID_IActiveScriptSiteWindow) return static_cast<IActiveScriptSiteWindow*>(this);
    return nullptr;
}

void ScriptSite::AddItem(const std::wstring& name, ComPtr<IUnknown> item) {
    items_.emplace_back(name, std::move(item));
}

DWORD ScriptSite::AddSource(const std::wstring& name) {
    sources_.push_back(name);
    // The cookie is the position in the list: the first file gets 0, the second 1. Names are only
    // appended, so a cookie stays valid.
    return static_cast<DWORD>(sources_.size() - 1);
}

std::wstring ScriptSite::SourceName(DWORD cookie) const {
    // An unknown cookie still gets a name, so that the error line keeps its form.
    return cookie < sources_.size() ? sources_[cookie] : L"<script>";
}

// With E_NOTIMPL the engine falls back to the system's default locale.
STDMETHODIMP ScriptSite::GetLCID(LCID*) { return E_NOTIMPL; }

STDMETHODIMP ScriptSite::GetItemInfo(LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo) {
    if ((mask & SCRIPTINFO_IUNKNOWN) && item == nullptr) return E_POINTER;
    if ((mask & SCRIPTINFO_ITYPEINFO) && typeInfo == nullptr) return E_POINTER;
    // The outputs are cleared before the lookup, so a failing return leaves no stray pointer with
    // the engine.
    if (item != nullptr) *item = nullptr;
    if (typeInfo != nullptr) *typeInfo = nullptr;
    if (name == nullptr) return E_INVALIDARG;
    for (const auto& entry : items_) {
        // Names are compared exactly, including case. A request that includes type information
        // fails before a reference is added, so none is handed out with an error.
        if (entry.first != name) continue;
        // The items are scripted through IDispatch alone; no type information.
        if (mask & SCRIPTINFO_ITYPEINFO) return TYPE_E_ELEMENTNOTFOUND;
        if (mask & SCRIPTINFO_IUNKNOWN) {
            *item = entry.second.Get();
            (*item)->AddRef();
        }
        return S_OK;
    }
    return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP ScriptSite::GetDocVersionString(BSTR* version) {
    if (version != nullptr) *version = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP ScriptSite::OnScriptTerminate(const VARIANT*, const EXCEPINFO*) { return S_OK; }
STDMETHODIMP ScriptSite::OnStateChange(SCRIPTSTATE) { return S_OK; }

STDMETHODIMP ScriptSite::OnScriptError(IActiveScriptError* error) {
    if (error == nullptr) return E_POINTER;
    try {
        // No allocation failure may cross the COM boundary, so it is caught here; the empty report
        // sent instead has no line, and Publish then only marks the run as failed.
        errors_.Raised(ReadReport(error));
    } catch (const std::bad_alloc&) {
        // Still an error of the run, though its line cannot be written.
        errors_.Raised(ScriptErrorReport{});
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

ScriptErrorReport ScriptSite::ReadReport(IActiveScriptError* error) const {
    DWORD cookie = 0;
    ULONG line = 0;
    LONG column = 0;
    const bool placed = SUCCEEDED(error->GetSourcePosition(&cookie, &line, &column));
    std::wstring where = placed ? SourceName(cookie) + L":" + std::to_wstring(line) + L":" + std::to_wstring(column + 1)
                                : L"<script>:0:0";
    Description description = Describe(error);
    return ScriptErrorReport{where + L": " + description.text, description.code, description.own};
}

STDMETHODIMP ScriptSite::OnEnterScript() {
    errors_.Entered();
    return S_OK;
}

STDMETHODIMP ScriptSite::OnLeaveScript() {
    errors_.Left();
    return S_OK;
}

STDMETHODIMP ScriptSite::GetWindow(HWND* window) {
    if (window == nullptr) return E_POINTER;
    *window = window_;
    return S_OK;
}

STDMETHODIMP ScriptSite::EnableModeless(BOOL) { return S_OK; }
