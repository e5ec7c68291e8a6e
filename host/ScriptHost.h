#pragma once
// The JScript engine of the page: made, given its named items, fed the
// page's files, run, and closed.
#include <windows.h>
#include <activscp.h>
#include <wrl/client.h>

#include <string>

#include "HostComObject.h"
#include "RunStatus.h"
#include "ScriptErrors.h"
#include "ScriptSite.h"

class ScriptHost {
public:
    // HostError when the engine cannot be made.
    ScriptHost(HWND window, RunStatus& status, ScriptErrors& errors);
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;
    ~ScriptHost() { Close(); }

    void AddItem(const std::wstring& name, Microsoft::WRL::ComPtr<IUnknown> item);
    // Queues one file's text; false when it does not parse (the error is
    // reported).
    bool Parse(const std::wstring& name, const std::wstring& text);
    // Runs what was queued.
    void Run();
    // Closes the engine: it lets go of the site and the named items.
    void Close();

private:
    RunStatus& status_;
    HostPtr<ScriptSite> site_;
    Microsoft::WRL::ComPtr<IActiveScript> engine_;
    Microsoft::WRL::ComPtr<IActiveScriptParse32> parser_;
};
