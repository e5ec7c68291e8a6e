/*
 * Finds the already loaded agent library on first use, then calls its install function through the
 * kept pointer.
 */
#include "FloorAgent.h"

#include "framework/ExportedFunction.h"

bool FloorAgent::Install(const char* appletId, const wchar_t* path, TavStatus& status) {
    if (install_ == nullptr) {
        HMODULE loaded = nullptr;
        // With flags 0 this call adds a module reference, which library_ owns from here on.
        if (!GetModuleHandleExW(0, L"tav.dll", &loaded)) return false;
        library_.reset(loaded);
        install_ = OrvexWebAPI::ExportedFunction<TAV_InstallFn>(loaded, "TAV_Install");
        if (install_ == nullptr) return false;
    }
    status = install_(appletId, path);
    return true;
}
