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

class SitedControl {
public:
    // Sites `control`; a HostError when the control refuses activation.
    SitedControl(Microsoft::WRL::ComPtr<IUnknown> control, HWND window, const RECT& place,
                 const std::optional<std::wstring>& url);
    SitedControl(const SitedControl&) = delete;
    SitedControl& operator=(const SitedControl&) = delete;
    ~SitedControl() { Close(); }

    bool Is(IUnknown* identity) const { return control_.Get() == identity; }
    Microsoft::WRL::ComPtr<IDispatch> Dispatch() const;
    // Deactivates and closes the control and takes its site away; the host
    // holds no reference afterwards.
    void Close();

private:
    void Activate(HWND window, const RECT& place, const std::optional<std::wstring>& url);

    Microsoft::WRL::ComPtr<IUnknown> control_;
    Microsoft::WRL::ComPtr<IOleObject> object_;
    HostPtr<ControlSite> site_;
};
