#pragma once
// One control placed on a page the way a browser places it: made safe for
// scripting, given its client site, activated in place so that it makes its
// window. A control without IOleObject is called unsited.
#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include <optional>
#include <string>

#include "ControlSite.h"
#include "HostComObject.h"

class SitedControl {
public:
    // Sites `control`; a HostError when the control refuses activation or
    // offers no IDispatch.
    SitedControl(Microsoft::WRL::ComPtr<IUnknown> control, HWND window, const RECT& place,
                 const std::optional<std::wstring>& url);
    SitedControl(const SitedControl&) = delete;
    SitedControl& operator=(const SitedControl&) = delete;
    ~SitedControl() { Close(); }

    // The control's own dispatch, null once closed.
    Microsoft::WRL::ComPtr<IDispatch> Dispatch() const { return dispatch_; }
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
    Microsoft::WRL::ComPtr<IDispatch> dispatch_;
};
