// Scriptable methods that answer platform questions.
#include "control/zorPlugin.h"

#include "control/MethodFrame.h"
#include "control/PendingMethod.h"

namespace OrvexWebAPI {

STDMETHODIMP CzorPlugin::getPlatformInfo(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

STDMETHODIMP CzorPlugin::isUpdaterPromptRequired(VARIANT* result) { return RunResultMethod(result, PendingMethod); }

}  // namespace OrvexWebAPI
