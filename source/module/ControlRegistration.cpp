/*
 * Applies the control's class script, for installing or removing, with the status bits as its one
 * extra replacement.
 */
#include "module/ControlRegistration.h"

#include <string>

#include "control/zorPlugin.h"
#include "module/RegistryScript.h"
#include "module/ResourceIds.h"

namespace OrvexWebAPI {

// Stops the build when the bits change; the script receives them as decimal text.
static_assert(CzorPlugin::kMiscStatus == 131473, "the registered status bits of the control");

HRESULT UpdateControlRegistry(CzorActiveXModule& module, IRegistrar* registrar, bool install) {
    return ApplyRegistryScript(registrar, module, kClassScriptId, install,
                               {{L"OLEMISC", std::to_wstring(CzorPlugin::kMiscStatus)}});
}

}  // namespace OrvexWebAPI
