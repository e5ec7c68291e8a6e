// Installing applets on the agent and removing them.
#include <cstring>

#include "agent/AgentCallFrame.h"
#include "agent/AppletPackages.h"

namespace OrvexWebAPI {

namespace {
constexpr AgentOperation kInstall{"Install", kGuardAllocation | kGuardPlugin};
constexpr AgentOperation kUninstall{"Uninstall", kCatchAllOnly};
// Both limits are inclusive: an id of 512 bytes passes and one of 513 is refused. The terminator
// is not counted.
constexpr size_t kMaxAppletIdBytes = 512;
constexpr size_t kMaxPackageTextBytes = 1000000;

// The null test must come first, as strlen needs a string. The package text's pointer is not
// looked at: without text, Install turns to the shipped package.
bool AcceptedInputs(const char* appletId, size_t packageTextLength) {
    return appletId != nullptr && std::strlen(appletId) <= kMaxAppletIdBytes &&
           packageTextLength <= kMaxPackageTextBytes;
}

// The decoded bytes and the package are named locals so that both live until the agent's install
// call has returned; the path handed to the agent belongs to the package.
void InstallGivenPackage(TAV_InstallFn install, bool fallbackLibrary, const char* appletId, const char* packageText,
                         size_t packageTextLength, JSObject& result) {
    result.Property(kPluginRetCode) = JSObject(RetCode::Success);
    const InputBytes bytes(packageText, packageTextLength);
    const TemporaryPackage package(bytes.data(), bytes.size(), fallbackLibrary);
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
void CZORPluginTAV::Install(const char* appletId, const char* packageText, size_t packageTextLength,
                            JSObject& result) const {
    // The OTPS entry is used only when the library lacks TAV_Install. With neither, the pointer is
    // null, and CheckAgentEntry gets to see that before anything calls it.
    const TAV_InstallFn install = exports_.TAV_Install ? exports_.TAV_Install : exports_.TAV_InstallOTPS;
    // Presets go in first, so that the verdicts and statuses written later replace them.
    AgentFrame::WritePresets(result);
    AgentFrame::LogEntry(LoggingEnabled(), kInstall);
    if (!AcceptedInputs(appletId, packageTextLength)) {
        AgentFrame::WriteVerdict(result, RetCode::InvalidArgument);
    } else if (CheckAgentEntry(install, result)) {
        AgentFrame::RunGuarded(kInstall.guards, result, [&](JSObject& r) {
            // Both a pointer and a length are needed; a non-null text of length 0 counts as no
            // package.
            if (packageText != nullptr && packageTextLength > 0) {
                InstallGivenPackage(install, UsesFallbackLibrary(), appletId, packageText, packageTextLength, r);
            } else {
                InstallShippedOath(install, UsesFallbackLibrary(), appletId, r);
            }
        });
    }
    // Placed after all branches, so refused inputs are logged with their outcome as well.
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
