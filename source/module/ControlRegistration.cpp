#include "module/ControlRegistration.h"

#include <ole2.h>

#include <string>

#include "module/RegistryScript.h"
#include "module/ResourceIds.h"

namespace OrvexWebAPI {

namespace {

constexpr DWORD kControlMiscStatus = OLEMISC_RECOMPOSEONRESIZE | OLEMISC_CANTLINKINSIDE | OLEMISC_INSIDEOUT |
                                     OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST;
static_assert(kControlMiscStatus == 131473, "the registered status bits of the control");

}  // namespace

HRESULT UpdateControlRegistry(CzorActiveXModule& module, bool install) {
    return ApplyRegistryScript(module, kClassScriptId, install,
                               {{L"OLEMISC", std::to_wstring(kControlMiscStatus)}});
}

}  // namespace OrvexWebAPI
