// Finding, loading and binding the agent library, once, when the adapter is
// made; and the log switch.
#include <string>

#include "agent/CZORPluginTAV.h"
#include "framework/ExportedFunction.h"
#include "platform/DebugLog.h"
#include "platform/InstallPath.h"
#include "platform/InstallPathText.h"
#include "platform/Registry.h"

namespace OrvexWebAPI {

namespace {
constexpr wchar_t kPrimaryLibrary[] = L"tav.dll";
constexpr wchar_t kFallbackLibrary[] = L"otpTav.dll";
}  // namespace

CZORPluginTAV::CZORPluginTAV(const char* platformTag) : platform_tag_(platformTag) {
    try {
        Load();
        // Read after Load(), so an exception thrown there skips this too and leaves logging_ as it
        // was.
        const bool logging = ZORRegistry::ReadRegDword(HKEY_LOCAL_MACHINE, kSettingsKey, kLogLevelValue) > 0;
        logging_ = logging ? 1 : 0;
        DevTrace(logging ? "CZORPluginTAV:Constructor: Doing production logging\n"
                         : "CZORPluginTAV:Constructor: \t\t\t\t\t\tNot doing production logging\n");
    } catch (...) {
        // Construction never fails: the adapter keeps the state reached.
    }
}

void CZORPluginTAV::Load() {
    std::wstring primary;
    std::wstring fallback;
    // Both paths are resolved before either library is tried; if one cannot be, nothing is loaded,
    // the slots stay null and the gate answers LibraryNotLoaded.
    if (!InstallLibraryPath(kPrimaryLibrary, primary) || !InstallLibraryPath(kFallbackLibrary, fallback)) {
        DevTrace("CZORPluginTAV:Constructor: Registry read failed");
        return;
    }
    DevTrace("CZORPluginTAV:Constructor: TAV DLL path- %ls", primary.c_str());
    if (LoadLibraryAt(primary, kPrimaryLibrary)) {
        DevTrace("CZORPluginTAV:Constructor: Loading tav.dll OK");
    } else {
        DevTrace("CZORPluginTAV:Constructor: Loading tav.dll failed");
        if (!LoadLibraryAt(fallback, kFallbackLibrary)) {
            DevTrace("CZORPluginTAV:Constructor: \t\t\t\t\t\t\t  Loading otpTav.dll failed");
            return;
        }
        // Set only once the second library has really loaded.
        fallback_ = 1;
        DevTrace("CZORPluginTAV:Constructor: \t\t\t\t\t\t\t\tLoading otpTav.dll OK");
    }
// Expands to one assignment per entry of TAV_AGENT_EXPORTS, such as exports_.TAV_Init =
// ExportedFunction<TAV_InitFn>(library_.get(), "TAV_Init"). An export added to that list is bound
// here without further change, from whichever library was loaded.
#define ZOR_BIND_AGENT_EXPORT(name, parameters) exports_.name = ExportedFunction<name##Fn>(library_.get(), #name);
    TAV_AGENT_EXPORTS(ZOR_BIND_AGENT_EXPORT)
#undef ZOR_BIND_AGENT_EXPORT
}

bool CZORPluginTAV::LoadLibraryAt(const std::wstring& path, const wchar_t* fileName) {
    // A path that NamesLibrary rejects is not loaded. The answer is read from library_ itself,
    // which works for the second attempt because that one is made only when the first left it
    // empty.
    if (NamesLibrary(path, fileName)) library_.reset(LoadLibraryW(path.c_str()));
    return static_cast<bool>(library_);
}

}  // namespace OrvexWebAPI
