#include "control/zorPlugin.h"

#include <new>

#include "control/AgentInitCounter.h"
#include "control/ProductVersion.h"
#include "events/DisplayEventHook.h"
#include "events/DisplayHooks.h"
#include "framework/AggregatedComObject.h"
#include "framework/ComObject.h"
#include "platform/DebugLog.h"
#include "script/AnsiText.h"
#include "script/Errors.h"

namespace OrvexWebAPI {

CzorPlugin::CzorPlugin() : ControlBase(CLSID_zorPlugin, kMiscStatus) {}
CzorPlugin::~CzorPlugin() = default;

HRESULT CzorPlugin::CreateInstance(IUnknown* outer, REFIID riid, void** object) {
    if (outer != nullptr) return AggregatedComObject<CzorPlugin>::CreateInstance(outer, riid, object);
    return ComObject<CzorPlugin>::CreateInstance(riid, object);
}

IUnknown* CzorPlugin::InterfaceFor(REFIID riid) {
    // Both base interfaces are answered through IzorPlugin, so identity queries get one and the
    // same pointer.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IzorPlugin) return static_cast<IzorPlugin*>(this);
    return ControlInterfaceFor(riid);
}

// The display hooks are left as they are: their handles are none whenever
// no control holds them (events/DisplayHooks.h).
HRESULT CzorPlugin::FinalConstruct() {
    try {
        display_ = std::make_unique<CZORPluginMEK>(kPagePlatformName);
    } catch (const std::bad_alloc&) {
        throw BadAllocation();
    }
    return S_OK;
}

void CzorPlugin::FinalRelease() {
    DebugLog(agent_.LoggingEnabled(), "pPlugin", "%s-%p\n", "Destructor", static_cast<void*>(this));
    CloseDisplayAtRelease();
    mouse_up_callback_.reset();
    mouse_down_callback_.reset();
    display_state_ = DisplayState{};
    image_shown_ = 0;
    DisplayHooks::Release(this);
    DisplayEventHook::Release(this);
    LeaveWindowRegistry();
    if (display_) display_->Unload();
    display_.reset();
    if (AgentInitCount() != 0) TavDeInitAtRelease();
    StopOnDemandInstancesAtRelease();
    LetGoOfAgentEvents();
}

STDMETHODIMP CzorPlugin::getVersion(BSTR* result) {
    if (result == nullptr) return E_POINTER;
    *result = SysAllocString(kProductVersionW);
    // The string passes to the caller, who frees it; null means the allocation failed.
    return *result ? S_OK : E_OUTOFMEMORY;
}

}  // namespace OrvexWebAPI
