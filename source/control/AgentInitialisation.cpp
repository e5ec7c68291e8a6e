// tavInit and tavDeInit: the agent is initialised on every tavInit; each
// control counts the initialisations it holds, and the agent is deinitialised
// when the process's last one is given back.
#include "agent/AgentEpoch.h"
#include "control/AgentInitCounter.h"
#include "control/MethodFrame.h"
#include "control/PluginRetCode.h"
#include "control/zorPlugin.h"
#include "events/AgentEventRoutes.h"
#include "platform/DebugLog.h"

namespace OrvexWebAPI {

namespace {
constexpr char kRefcountTag[] = "pPlugin-refcount";
}  // namespace

void CzorPlugin::ForgetAgentGeneration() { agent_generation_ = 0; }

void CzorPlugin::TavInit(JSObject& result) {
    agent_.Init(result);
    const bool initialised = result.Property(kFnRetCode).ToInt() == 0;
    if (initialised) ++agent_initialisations_;
    const int32_t count = initialised ? AddAgentInitialisation() : AgentInitCount();
    DebugLog(agent_.LoggingEnabled(), kRefcountTag, "%s-%d\n", "Init", count);
}

void CzorPlugin::TavDeInit(JSObject* result) noexcept {
    JSObject scratch;
    GiveBackAgent(agent_initialisations_ > 0 ? 1 : 0, result != nullptr ? *result : scratch);
}

void CzorPlugin::TavDeInitAtRelease() noexcept {
    JSObject scratch;
    GiveBackAgent(agent_initialisations_, scratch);
}

// A tavInit that ran while the agent was being deinitialised (through the
// messages the agent ran on this thread, or on another page's thread) holds an
// initialisation that the deinitialisation undid: the agent gets it back.
void CzorPlugin::RestoreAgentIfTakenMeanwhile() {
    if (AgentInitCount() <= 0) return;
    JSObject again;
    agent_.Init(again);
}

// The count is taken back before the agent is called, so that whatever the
// agent lets run meanwhile on this thread sees it as it is after this call.
void CzorPlugin::GiveBackAgent(int32_t initialisations, JSObject& out) noexcept {
    try {
        int32_t count = AgentInitCount();
        if (initialisations > 0) {
            agent_initialisations_ -= initialisations;
            count = GiveBackAgentInitialisations(initialisations);
            if (count > 0) {
                UnRegisterEventsByControl(Registrant(), IsThirdGenerationAgent(), out);
            } else {
                ClearEvents(Registrant(), IsThirdGenerationAgent());
                agent_.Deinit(out);
                // After the call: an instance started in it, through messages
                // the agent ran, ended with the agent too.
                EndAgentEpoch();
                RestoreAgentIfTakenMeanwhile();
            }
        }
        // A failing agent deinitialisation is not reported.
        out.Property(kFnRetCode) = JSObject(RetCode::Success);
        out.Property(kPluginRetCode) = JSObject(RetCode::Success);
        DebugLog(agent_.LoggingEnabled(), kRefcountTag, "%s-%d\n", "DeInit", count);
    } catch (...) {
        MarkUnexpected(out);
    }
}

}  // namespace OrvexWebAPI
