// Finding, loading and binding the display library, once, when the adapter
// is made; and letting it go.
#include <string>

#include "display/CZORPluginMEK.h"
#include "framework/ExportedFunction.h"
#include "platform/DebugLog.h"
#include "platform/InstallPath.h"
#include "platform/InstallPathText.h"

namespace OrvexWebAPI {

namespace {

constexpr wchar_t kLibraryName[] = L"zorMek.dll";

// Binds every entry point; false when one is missing.
bool BindAll(HMODULE library, DisplayEntryPoints& points) {
    bool complete = true;
#define MEK_BIND_ENTRY_POINT(name, parameters)                        \
    points.name = ExportedFunction<name##Fn>(library, #name);         \
    if (points.name == nullptr) {                                     \
        DevTrace("CZORPluginMEK: entry point %s not found\n", #name); \
        complete = false;                                             \
    }
    MEK_DISPLAY_ENTRY_POINTS(MEK_BIND_ENTRY_POINT)
#undef MEK_BIND_ENTRY_POINT
    return complete;
}

}  // namespace

CZORPluginMEK::CZORPluginMEK(const char* platformTag) : platform_tag_(platformTag) {
    try {
        Load();
    } catch (...) {
        // Construction never fails: without a library every call answers 10.
        Unload();
    }
}

void CZORPluginMEK::Load() {
    std::wstring path;
    if (!InstallLibraryPath(kLibraryName, path)) {
        DevTrace("CZORPluginMEK: registry read failed\n");
        return;
    }
    if (!NamesLibrary(path, kLibraryName)) {
        DevTrace("CZORPluginMEK: library path too long\n");
        return;
    }
    library_.reset(LoadLibraryW(path.c_str()));
    if (!library_) {
        DevTrace("CZORPluginMEK: loading %ls failed\n", path.c_str());
        return;
    }
    if (!BindAll(library_.get(), entry_points_)) Unload();
}

void CZORPluginMEK::Unload() {
    library_.reset();
    entry_points_ = DisplayEntryPoints{};
    initialised_ = 0;
}

}  // namespace OrvexWebAPI
