// Scriptable methods that answer platform questions.
#include "control/MethodFrame.h"
#include "control/zorPlugin.h"
#include "platform/PlatformInfo.h"
#include "platform/UpdaterPrompt.h"

namespace OrvexWebAPI {

// The function is itself the frame's work: an exception from it reaches script as a code in the
// result, while the call returns S_OK.
STDMETHODIMP CzorPlugin::getPlatformInfo(VARIANT* result) { return RunResultMethod(result, GetPlatformInfo); }

STDMETHODIMP CzorPlugin::isUpdaterPromptRequired(VARIANT* result) {
    return RunResultMethod(result, IsUpdaterPromptRequired);
}

}  // namespace OrvexWebAPI
