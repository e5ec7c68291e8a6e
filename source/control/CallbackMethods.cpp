// The control's callbacks: the scriptable methods that fill the display
// slots and register the agent-events function, and letting go of every slot
// and registration when the container is done with the control.
#include "agent/AgentEpoch.h"
#include "agent/ResultCodes.h"
#include "control/AgentInitCounter.h"
#include "control/PluginException.h"
#include "control/zorPlugin.h"
#include "events/AgentEventRoutes.h"
#include "events/AgentEventState.h"
#include "events/CallbackSlotCall.h"

namespace OrvexWebAPI {

namespace {

bool HoldsFunction(const VARIANT* callback) {
    return callback != nullptr && callback->vt == VT_DISPATCH && callback->pdispVal != nullptr;
}

// A slot takes only a script object; it can be replaced but not emptied.
VARIANT_BOOL FillSlot(CzorPlugin::CallbackSlot& slot, const VARIANT* callback) noexcept {
    if (callback == nullptr || callback->vt != VT_DISPATCH) return VARIANT_FALSE;
    try {
        slot = std::make_shared<AXJSConverter::AXFuncBridge>(callback->pdispVal);
        return VARIANT_TRUE;
    } catch (...) {
        return VARIANT_FALSE;
    }
}

HRESULT AnswerSlot(CzorPlugin::CallbackSlot& slot, const VARIANT* callback, VARIANT_BOOL* result) noexcept {
    const VARIANT_BOOL filled = FillSlot(slot, callback);
    if (result != nullptr) *result = filled;
    return S_OK;
}

void WriteCodes(JSObject& result, int32_t pluginRetCode, int32_t fnRetCode) {
    result.Property(kPluginRetCode) = JSObject(pluginRetCode);
    result.Property(kFnRetCode) = JSObject(fnRetCode);
}

}  // namespace

STDMETHODIMP CzorPlugin::setMouseUpCallback(VARIANT* MouseUpCallback, VARIANT_BOOL* result) {
    return AnswerSlot(mouse_up_callback_, MouseUpCallback, result);
}

STDMETHODIMP CzorPlugin::setMouseDownCallback(VARIANT* MouseDownCallback, VARIANT_BOOL* result) {
    return AnswerSlot(mouse_down_callback_, MouseDownCallback, result);
}

STDMETHODIMP CzorPlugin::setDisplayEventsCallback(VARIANT* EventCallback, VARIANT_BOOL* result) {
    return AnswerSlot(display_events_callback_, EventCallback, result);
}

void CzorPlugin::DeliverDisplayEvent(const JSObject& event) noexcept { CallSlot(display_events_callback_, event); }

void CzorPlugin::DeliverAgentEvent(const JSObject& event) noexcept { CallSlot(agent_events_callback_, event); }

EventRegistrant CzorPlugin::Registrant() { return EventRegistrant{this, agent_, app_instances_}; }

// One agent-events function per control: every registration replaces it,
// also one the agent then refuses. An unexpected failure undoes what may
// have been registered, so the answer carries the codes of the last undoing.
void CzorPlugin::RegisterAgentEvents(const char* appID, const VARIANT* callback, JSObject& result) {
    bool thirdGeneration = false;
    try {
        if (appID == nullptr || !HoldsFunction(callback)) throw ZOR::CPluginException(RetCode::InvalidArgument);
        agent_events_callback_ = std::make_shared<AXJSConverter::AXFuncBridge>(callback->pdispVal);
        thirdGeneration = IsThirdGenerationAgent();
        if (!thirdGeneration) return RegisterEvent(appID, Registrant(), result);
        if (app_instances_.Find(appID)) throw ZOR::CPluginException(RetCode::AgentEventsFailed);
        const uint32_t epoch = CurrentAgentEpoch();
        StartEventInstance(appID, Registrant(), result);
        if (BothCodesZero(result))
            app_instances_.Add(appID,
                               AppInstance{static_cast<uint32_t>(result.Property("instanceID").ToInt()), true, epoch});
    } catch (const ZOR::CPluginException& refused) {
        WriteCodes(result, refused.pluginRetCode, 0);
    } catch (...) {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
        if (thirdGeneration) UnRegisterEvent(appID, Registrant(), true, result);
        UnRegisterEvent(appID, Registrant(), false, result);
    }
}

void CzorPlugin::UnRegisterAgentEvents(const char* appID, JSObject& result) {
    try {
        if (appID == nullptr) throw ZOR::CPluginException(RetCode::Unexpected);
        UnRegisterEvent(appID, Registrant(), IsThirdGenerationAgent(), result);
    } catch (...) {
        result.Property(kPluginRetCode) = JSObject(RetCode::Unexpected);
    }
}

// Registrations made without an initialisation of this control's own (another
// control holds the agent) are ended with the agent here; then the routes go.
void CzorPlugin::LetGoOfAgentEvents() noexcept {
    if (AgentEventState::OwnerHasRoutes(this)) {
        try {
            if (AgentInitCount() > 0) {
                JSObject scratch;
                UnRegisterEventsByControl(Registrant(), IsThirdGenerationAgent(), scratch);
            }
        } catch (...) {
            // What the agent keeps no longer reaches this control.
        }
        ReleaseEventMap(Registrant());
    }
}

// The slots are emptied before their functions go: releasing one may end
// objects whose teardown reaches this control again.
void CzorPlugin::ReleaseScriptObjects() {
    CallbackSlot released[] = {std::move(mouse_up_callback_), std::move(mouse_down_callback_),
                               std::move(display_events_callback_), std::move(agent_events_callback_)};
    for (CallbackSlot& slot : released) slot.reset();
}

}  // namespace OrvexWebAPI
