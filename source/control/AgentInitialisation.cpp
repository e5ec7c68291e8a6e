// tavInit and tavDeInit: the agent is initialised on every tavInit and
// deinitialised by the tavDeInit that finds the process-wide count at 1 in
// the control that initialised it.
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
    AgentInitHold hold;
    agent_.Init(result);
    if (result.Property(kFnRetCode).ToInt() == 0) {
        agent_initialised_here_ = 1;
        hold.SetCount(hold.Count() + 1);
    }
    DebugLog(agent_.LoggingEnabled(), kRefcountTag, "%s-%d\n", "Init", hold.Count());
}

void CzorPlugin::TavDeInit(JSObject* result) noexcept {
    JSObject scratch;
    JSObject& out = result != nullptr ? *result : scratch;
    try {
        AgentInitHold hold;
        const int32_t count = hold.Count();
        if (count > 1) {
            UnRegisterEventsByControl(*this, IsThirdGenerationAgent(), out);
            hold.SetCount(count - 1);
        } else if (count == 1 && agent_initialised_here_) {
            ClearEvents(*this, IsThirdGenerationAgent());
            agent_.Deinit(out);
            agent_initialised_here_ = 0;
            hold.SetCount(0);
        }
        // A failing agent deinitialisation is not reported.
        out.Property(kFnRetCode) = JSObject(RetCode::Success);
        out.Property(kPluginRetCode) = JSObject(RetCode::Success);
        DebugLog(agent_.LoggingEnabled(), kRefcountTag, "%s-%d\n", "DeInit", hold.Count());
    } catch (...) {
        MarkUnexpected(out);
    }
}

}  // namespace OrvexWebAPI
