// Installing applets on the agent and removing them.
#include <cstring>

#include "agent/AgentCallFrame.h"
#include "agent/AppletPackages.h"
#include "script/Base64.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kInstall{"Install", kGuardAllocation | kGuardPlugin};
constexpr AgentOperation kUninstall{"Uninstall", kCatchAllOnly};
// Both limits are inclusive: an id of 512 bytes passes and one of 513 is refused. The terminator
// is not counted.
constexpr size_t kMaxAppletIdBytes = 512;
constexpr size_t kMaxPackageTextBytes = 1000000;

bool AcceptedInputs(const char* appletId, const std::string& packageText) {
    return appletId != nullptr && std::strlen(appletId) <= kMaxAppletIdBytes &&
           packageText.size() <= kMaxPackageTextBytes;
}

// The package is decoded over its own text: a second buffer of its size
// would be the largest thing the install holds.
void InstallGivenPackage(TAV_InstallFn install, bool fallbackLibrary, const char* appletId, std::string& packageText,
                         JSObject& result) {
    result.Property(kPluginRetCode) = JSObject(RetCode::Success);
    const size_t size = DecodeBase64InPlace(&packageText[0], packageText.size());
    const TemporaryPackage package(reinterpret_cast<const uint8_t*>(packageText.data()), size, fallbackLibrary);
    WriteStatus(result, install(appletId, package.Path().c_str()));
}

// Only kOathAppletId can be installed without a package text. Another id answers InvalidArgument,
// and a package that cannot be located answers Unexpected; in both cases the agent is not called.
void InstallShippedOath(TAV_InstallFn install, bool fallbackLibrary, const char* appletId, JSObject& result) {
    if (std::strcmp(appletId, kOathAppletId) != 0) {
        AgentFrame::WriteVerdict(result, RetCode::InvalidArgument);
        return;
    }
    const std::optional<std::wstring> path = ShippedOathPackage(fallbackLibrary);
    if (!path) {
        AgentFrame::WriteVerdict(result, RetCode::Unexpected);
        return;
    }
    DevTrace("TAVInstall: Applet path - %ls", path->c_str());
    result.Property(kPluginRetCode) = JSObject(RetCode::Success);
    WriteStatus(result, install(appletId, path->c_str()));
}
}  // namespace

// The inputs are checked before the gate: a refused input answers 12 whatever the agent's state.
void CZORPluginTAV::Install(const char* appletId, std::string packageText, JSObject& result) const {
    const TAV_InstallFn install = exports_.TAV_Install ? exports_.TAV_Install : exports_.TAV_InstallOTPS;
    AgentFrame::WritePresets(result);
    AgentFrame::LogEntry(LoggingEnabled(), kInstall);
    if (!AcceptedInputs(appletId, packageText)) {
        AgentFrame::WriteVerdict(result, RetCode::InvalidArgument);
    } else if (CheckAgentEntry(install, result)) {
        AgentFrame::RunGuarded(kInstall.guards, result, [&](JSObject& r) {
            if (!packageText.empty()) {
                InstallGivenPackage(install, UsesFallbackLibrary(), appletId, packageText, r);
            } else {
                InstallShippedOath(install, UsesFallbackLibrary(), appletId, r);
            }
        });
    }
    AgentFrame::LogOutcome(LoggingEnabled(), kInstall, result);
}

// The entry is chosen in the same order as in Install, but separately, so the two operations may
// end up on differently named entries. The lambda calls the very pointer that RunOperation is
// given.
void CZORPluginTAV::Uninstall(const char* appletId, JSObject& result) const {
    const TAV_UninstallFn uninstall = exports_.TAV_Uninstall ? exports_.TAV_Uninstall : exports_.TAV_UninstallOTPS;
    RunOperation(kUninstall, uninstall, result, [&](JSObject& r) { WriteStatus(r, uninstall(appletId)); });
}

}  // namespace OrvexWebAPI
