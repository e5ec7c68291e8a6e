#pragma once
// One control placed on the page the way a browser places it: made safe for
// scripting, given its client site, activated in place so that it makes its
// window. A control without IOleObject is scripted unsited.
#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "ControlSite.h"
#include "HostComObject.h"
#include "ScriptErrors.h"

class SitedControl {
public:
    // Sites `control`; a HostError when the control refuses activation or
    // offers no IDispatch.
    SitedControl(Microsoft::WRL::ComPtr<IUnknown> control, HWND window, const RECT& place,
                 const std::optional<std::wstring>& url, ScriptErrors& errors);
    SitedControl(const SitedControl&) = delete;
    SitedControl& operator=(const SitedControl&) = delete;
    ~SitedControl() { Close(); }

    // Whether `identity` is this control's page object.
    bool Is(IUnknown* identity) const { return scripted_.Get() == identity; }
    // The page object that script holds for the control.
    Microsoft::WRL::ComPtr<IDispatch> Dispatch() const { return scripted_; }
    // The control's in-place window, or null.
    HWND Window() const;
    // Deactivates and closes the control and takes its site away; the host
    // holds no reference afterwards.
    void Close();

private:
    void Activate(HWND window, const RECT& place, const std::optional<std::wstring>& url);

    Microsoft::WRL::ComPtr<IUnknown> control_;
    Microsoft::WRL::ComPtr<IOleObject> object_;
    HostPtr<ControlSite> site_;
    Microsoft::WRL::ComPtr<IDispatch> scripted_;
};
