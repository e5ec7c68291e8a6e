// Applets on the device. An install reads the package file it is given
// while the call runs, so that a missing or unreadable package is refused as
// a device would, and records the applet with the package's size; the
// journal line shows the path, the size and the package's SHA-256. Installed
// applets outlast TAV_DeInit.

#include <windows.h>

#include <cstdio>
#include <string>

#include "AgentExports.h"
#include "ExportCall.h"
#include "SessionOwners.h"
#include "Sha256.h"
#include "UniqueCFile.h"

namespace {

struct PackageRead {
    uint32_t size = 0;
    std::string sha256;
};

bool ReadPackage(const wchar_t* path, PackageRead& package) {
    const UniqueCFile file(_wfopen(path, L"rb"));
    if (!file) {
        return false;
    }
    Sha256 hash;
    char chunk[4096];
    size_t read = 0;
    while ((read = std::fread(chunk, 1, sizeof(chunk), file.get())) > 0) {
        hash.Add(chunk, read);
        package.size += static_cast<uint32_t>(read);
    }
    if (std::ferror(file.get()) != 0) {
        return false;
    }
    package.sha256 = hash.HexDigest();
    return true;
}

TavStatus Install(ExportCall& call, const char* appletId, const wchar_t* packagePath) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (!IsNamed(appletId) || packagePath == nullptr) {
        return ZorSim::kStatusInvalidArgument;
    }
    if (call.Configured().installDelayMs > 0) {
        Sleep(call.Configured().installDelayMs);
    }
    PackageRead package;
    if (!ReadPackage(packagePath, package)) {
        return ZorSim::kStatusPackageUnreadable;
    }
    call.Device().installedApplets[appletId] = package.size;
    call.Output("bytes", package.size);
    call.OutputWord("sha256", package.sha256.c_str());
    return kTavOk;
}

TavStatus Uninstall(ExportCall& call, const char* appletId) {
    if (const TavStatus refused = call.RequireInitialised()) {
        return refused;
    }
    if (!IsNamed(appletId)) {
        return ZorSim::kStatusInvalidArgument;
    }
    return call.Device().installedApplets.erase(appletId) == 0 ? ZorSim::kStatusUnknownApplet : kTavOk;
}

}  // namespace

extern "C" TavStatus TAV_API TAV_Install(const char* appletId, const wchar_t* packagePath) {
    return RunExport("TAV_Install", {ArgText("applet", appletId), ArgWideText("path", packagePath)},
                     [&](ExportCall& call) { return Install(call, appletId, packagePath); });
}

extern "C" TavStatus TAV_API TAV_InstallOTPS(const char* appletId, const wchar_t* packagePath) {
    return RunExport("TAV_InstallOTPS", {ArgText("applet", appletId), ArgWideText("path", packagePath)},
                     [&](ExportCall& call) { return Install(call, appletId, packagePath); });
}

extern "C" TavStatus TAV_API TAV_Uninstall(const char* appletId) {
    return RunExport("TAV_Uninstall", {ArgText("applet", appletId)},
                     [&](ExportCall& call) { return Uninstall(call, appletId); });
}

extern "C" TavStatus TAV_API TAV_UninstallOTPS(const char* appletId) {
    return RunExport("TAV_UninstallOTPS", {ArgText("applet", appletId)},
                     [&](ExportCall& call) { return Uninstall(call, appletId); });
}

// State 1 when the applet is installed, else 0; answers also before TAV_Init.
extern "C" TavStatus TAV_API TAV_GetOTPSStatus(const char* appletId, uint32_t* state) {
    return RunExport("TAV_GetOTPSStatus", {ArgText("applet", appletId)}, [&](ExportCall& call) {
        if (!IsNamed(appletId) || state == nullptr) {
            return ZorSim::kStatusInvalidArgument;
        }
        *state = call.Device().installedApplets.count(appletId) != 0 ? 1 : 0;
        call.Output("state", *state);
        return kTavOk;
    });
}
