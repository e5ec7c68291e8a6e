/*
 * Drives the JScript engine through the Active Scripting interfaces. The constructor creates the
 * engine and gives it a ScriptSite; then come AddItem, Parse for the files, Run, and Close, in
 * that order. Script errors travel from the engine through the site to ScriptErrors, which marks
 * them in the RunStatus that Parse and Run look at. Failures of the engine itself are thrown.
 */
#include "ScriptHost.h"

#include <utility>

#include "ConsoleText.h"
#include "HostComObject.h"
#include "HostError.h"
#include "framework/Owners.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueBstr;

namespace {

unsigned long Code(HRESULT hr) { return static_cast<unsigned long>(hr); }

}  // namespace

ScriptHost::ScriptHost(HWND window, RunStatus& status, ScriptErrors& errors) : status_(status) {
    CLSID jscript{};
    HRESULT hr = CLSIDFromProgID(L"JScript", &jscript);
    if (FAILED(hr)) throw HostFailure(L"JScript is not registered", Code(hr));
    hr = CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&engine_));
    if (FAILED(hr)) throw HostFailure(L"cannot create the JScript engine", Code(hr));
    hr = engine_.As(&parser_);
    if (FAILED(hr)) throw HostFailure(L"the JScript engine cannot parse", Code(hr));
    hr = parser_->InitNew();
    if (FAILED(hr)) throw HostFailure(L"cannot initialise the JScript engine", Code(hr));
    site_ = MakeHostObject<ScriptSite>(window, errors);
    hr = engine_->SetScriptSite(site_.Get());
    if (FAILED(hr)) throw HostFailure(L"the JScript engine refused its site", Code(hr));
}

void ScriptHost::AddItem(const std::wstring& name, ComPtr<IUnknown> item) {
    // The site learns the item first, because the engine asks it for the object by this name
    // through GetItemInfo.
    site_->AddItem(name, std::move(item));
    const HRESULT hr = engine_->AddNamedItem(name.c_str(), SCRIPTITEM_ISVISIBLE);
    if (FAILED(hr)) throw HostFailure(L"cannot add the named item " + name, Code(hr));
}

bool ScriptHost::Parse(const std::wstring& name, const std::wstring& text) {
    const bool failedBefore = status_.ScriptFailed();
    const DWORD cookie = site_->AddSource(name);
    EXCEPINFO exception{};
    const HRESULT hr = parser_->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, cookie, 1,
                                                SCRIPTTEXT_ISVISIBLE, nullptr, &exception);
    // The error itself comes through the site; only the strings are freed.
    UniqueBstr source(exception.bstrSource);
    UniqueBstr description(exception.bstrDescription);
    UniqueBstr helpFile(exception.bstrHelpFile);
    if (SUCCEEDED(hr)) return true;
    if (status_.ScriptFailed() == failedBefore) {
        status_.ScriptErrorReported();
        WriteErrLine(HostFailure(name + L":1:1: cannot parse", Code(hr)).message);
    }
    return false;
}

void ScriptHost::Run() {
    const bool failedBefore = status_.ScriptFailed();
    const HRESULT hr = engine_->SetScriptState(SCRIPTSTATE_CONNECTED);
    // After host.exit a failing status is expected, since the exit unwinds the script through an
    // exception.
    if (FAILED(hr) && status_.ScriptFailed() == failedBefore && !status_.ExitRequested())
        throw HostFailure(L"the JScript engine did not run the page", Code(hr));
}

// The engine is closed while the site and its items still exist, as it may call the site until
// then. Clearing the items drops the page's objects even if something still holds the site. A
// second call, such as the destructor's, finds null pointers and does nothing.
void ScriptHost::Close() {
    if (engine_) engine_->Close();
    parser_.Reset();
    engine_.Reset();
    if (site_) site_->ClearItems();
    site_.Reset();
}
