/*
 * Runs one page from reading its files to its exit status. RunPage builds the OLE session, the
 * window and the control sets, gives the script engine `plugin` and `host`, runs the sources and
 * then takes everything down. RunStatus and ScriptErrors are shared by the engine, the page
 * objects and the controls. The order of the locals matters, since later ones hold references to
 * earlier ones and are destroyed first.
 */
#include "PageRun.h"

#include <windows.h>
#include <ole2.h>
#include <urlmon.h>
#include <wrl/client.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "CommandLinePath.h"
#include "ControlSet.h"
#include "ControlsByDll.h"
#include "HostComObject.h"
#include "HostError.h"
#include "OleSession.h"
#include "HostFiles.h"
#include "HostObject.h"
#include "HostWindow.h"
#include "MessagePump.h"
#include "PageObject.h"
#include "RunStatus.h"
#include "ScriptErrors.h"
#include "ScriptHost.h"

using Microsoft::WRL::ComPtr;

#ifndef ZOR_HOST_DEFAULT_DLL
#error "ZOR_HOST_DEFAULT_DLL: the path of the built control"
#endif

namespace {

struct SourceFile {
    std::wstring name;  // as given, for error lines
    std::wstring text;
};

SourceFile ReadSource(const std::wstring& name) {
    // The path is resolved for opening, while `name` stays as the user typed it.
    std::optional<std::wstring> text = ReadTextFile(CommandLinePath(name));
    if (!text) throw HostError{L"no such file: " + name};
    return SourceFile{name, std::move(*text)};
}

std::vector<SourceFile> ReadSources(const HostOptions& options) {
    std::vector<SourceFile> sources;
    // Includes come before the page, in the order given, so the page can use what they define.
    for (const std::wstring& include : options.includes) sources.push_back(ReadSource(include));
    sources.push_back(ReadSource(options.page));
    return sources;
}

// The page's own DLL; none for the registered class.
std::optional<std::wstring> ControlDll(const HostOptions& options) {
    // Without a path, MakeFactory takes the registered class, and ControlsByDll has no own path to
    // compare with: each DLL that script names then gets a set separate from the page's own.
    if (options.registered) return std::nullopt;
    return CommandLinePath(options.dll.value_or(L"" ZOR_HOST_DEFAULT_DLL));
}

ControlFactory MakeFactory(const std::optional<std::wstring>& dll) {
    return dll ? ControlFactory::FromDll(*dll) : ControlFactory::Registered();
}

void CheckUrl(const std::optional<std::wstring>& url) {
    if (!url) return;
    ComPtr<IMoniker> moniker;
    // Creating the moniker is only a test of the syntax; the moniker is released on return.
    const HRESULT hr = CreateURLMoniker(nullptr, url->c_str(), &moniker);
    if (FAILED(hr)) throw HostFailure(L"--url " + *url + L" is no URL", static_cast<unsigned long>(hr));
}

void RunScript(const std::vector<SourceFile>& sources, ScriptHost& script, const HostOptions& options,
               const RunStatus& status) {
    for (const SourceFile& source : sources)
        if (!script.Parse(source.name, source.text)) return;
    // Reached only when Parse accepted each source; a refused one ends the function before Run and
    // before pumping.
    script.Run();
    // A failed script or an exit request skips the extra pumping time.
    if (!status.ScriptFailed() && !status.ExitRequested()) PumpMessages(options.pumpMs, status);
}

}  // namespace

int RunPage(const HostOptions& options) {
    // Files and URL are checked first, so a wrong name ends the run before a window or control
    // exists.
    const std::vector<SourceFile> sources = ReadSources(options);
    CheckUrl(options.url);
    OleSession ole;
    RunStatus status;
    ScriptErrors errors(status);
    HostWindow window(L"zorhost - " + options.page, options.showWindow);
    const std::optional<std::wstring> dll = ControlDll(options);
    ControlSet controls(MakeFactory(dll), window.Handle(), options.url, errors);
    ControlsByDll others(controls, dll, window.Handle(), options.url, errors);
    {
        ScriptHost script(window.Handle(), status, errors);
        // If the control cannot be created, Add throws here, and no source has been parsed yet.
        script.AddItem(L"plugin", controls.Add());
        script.AddItem(L"host",
                       MakePageObject(MakeHostObject<HostObject>(controls, others, status, options.url), errors));
        RunScript(sources, script, options, status);
        // The engine is closed while the controls and `status` still exist, because its `host`
        // object refers to them.
        script.Close();
    }
    // `others` goes first, as it holds a reference to `controls`. The exit status is read after
    // both are closed.
    others.CloseAll();
    controls.CloseAll();
    return status.ExitStatus();
}
