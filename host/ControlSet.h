#pragma once
// The controls of the page: the one named "plugin" and those the page makes
// with host.createControl. Each gets its own place in the host window.
#include <windows.h>
#include <wrl/client.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ControlFactory.h"
#include "ScriptErrors.h"
#include "SitedControl.h"

class ControlSet {
public:
    // `errors` outlives the set.
    ControlSet(ControlFactory factory, HWND window, std::optional<std::wstring> url, ScriptErrors& errors);
    ~ControlSet() { CloseAll(); }

    // Creates and sites one more control and answers what script holds for
    // it (its page object); HostError when that fails.
    Microsoft::WRL::ComPtr<IDispatch> Add();
    // Closes the control whose page object `control` is and drops the host's
    // references to it; false when it is not one of the page's controls.
    bool Remove(IUnknown* control);
    // The window of the control whose page object `control` is, or null.
    HWND WindowOf(IUnknown* control) const;
    // Closes every control, then lets go of the factory.
    void CloseAll();

private:
    struct PageControl {
        std::unique_ptr<SitedControl> control;
        Microsoft::WRL::ComPtr<IDispatch> pageObject;
    };

    RECT NextPlace();
    // The position of the control whose page object `object` is, or the
    // number of controls.
    size_t IndexOf(IUnknown* object) const;

    ControlFactory factory_;
    HWND window_;
    std::optional<std::wstring> url_;
    ScriptErrors& errors_;
    std::vector<PageControl> controls_;
    int placed_ = 0;
};
