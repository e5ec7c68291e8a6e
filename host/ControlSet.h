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
#include "SitedControl.h"

class ControlSet {
public:
    ControlSet(ControlFactory factory, HWND window, std::optional<std::wstring> url);
    ~ControlSet() { CloseAll(); }

    // Creates and sites one more control; HostError when that fails.
    Microsoft::WRL::ComPtr<IDispatch> Add();
    // Closes the control and drops the host's references to it; false when
    // the object is not one of the page's controls.
    bool Remove(IUnknown* control);
    // Closes every control, then lets go of the factory.
    void CloseAll();

private:
    RECT NextPlace();

    ControlFactory factory_;
    HWND window_;
    std::optional<std::wstring> url_;
    std::vector<std::unique_ptr<SitedControl>> controls_;
    int placed_ = 0;
};
