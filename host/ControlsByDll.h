#pragma once
// The controls the page makes from a DLL it names (host.createControl(path)):
// those of the page's own DLL join its own controls; every other DLL has a
// set of its own, so that it is loaded once and unloaded after its last
// control.
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ControlSet.h"
#include "ScriptErrors.h"

class ControlsByDll {
public:
    // `own` holds the controls of the DLL at `ownPath` (none for the
    // registered class); `own` and `errors` outlive the object.
    ControlsByDll(ControlSet& own, const std::optional<std::wstring>& ownPath, HWND window,
                  std::optional<std::wstring> url, ScriptErrors& errors);
    ~ControlsByDll() { CloseAll(); }

    // Creates and sites one more control of the DLL at `path` (loaded on its
    // first use) and answers its page object; HostError when that fails.
    Microsoft::WRL::ComPtr<IDispatch> Add(const std::wstring& path);
    // As ControlSet::Remove, over the controls of the other DLLs.
    bool Remove(IUnknown* control);
    // Closes the other DLLs' controls and unloads those DLLs.
    void CloseAll();

private:
    ControlSet& own_;
    std::optional<std::wstring> ownPath_;
    HWND window_;
    std::optional<std::wstring> url_;
    ScriptErrors& errors_;
    // By full path: a DLL is one set however the page spells its path.
    std::vector<std::pair<std::wstring, std::unique_ptr<ControlSet>>> sets_;
};
