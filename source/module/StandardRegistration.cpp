#include "module/StandardRegistration.h"

#include <string>

#include "module/ActiveXModule.h"
#include "module/ModulePath.h"
#include "module/RegistryScript.h"
#include "module/ResourceIds.h"
#include "module/TypeLibRegistration.h"
#include "module/UserClassesOverride.h"

namespace OrvexWebAPI {

namespace {

// Registration runs under the system default locale, whatever the calling
// thread had; the thread gets its own back afterwards.
class SystemLocaleScope {
public:
    SystemLocaleScope() : previous_(GetThreadLocale()) { SetThreadLocale(GetSystemDefaultLCID()); }
    ~SystemLocaleScope() { SetThreadLocale(previous_); }
    SystemLocaleScope(const SystemLocaleScope&) = delete;
    SystemLocaleScope& operator=(const SystemLocaleScope&) = delete;

private:
    const LCID previous_;
};

HRESULT FirstFailure(HRESULT sofar, HRESULT next) { return FAILED(sofar) ? sofar : next; }

}  // namespace

HRESULT RegisterServer(CzorActiveXModule& module) {
    SystemLocaleScope locale;
    const bool perUser = module.PerUserRegistration();
    UserClassesOverride classesRoot;
    HRESULT hr = perUser ? classesRoot.Apply() : S_OK;
    if (FAILED(hr)) return hr;
    std::wstring path;
    hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    hr = ApplyRegistryScript(module, kModuleScriptId, true);
    if (FAILED(hr)) return hr;
    hr = module.UpdateClassesRegistry(true);
    if (FAILED(hr)) return hr;
    return RegisterModuleTypeLib(path, perUser);
}

HRESULT UnregisterServer(CzorActiveXModule& module) {
    SystemLocaleScope locale;
    const bool perUser = module.PerUserRegistration();
    UserClassesOverride classesRoot;
    HRESULT hr = perUser ? classesRoot.Apply() : S_OK;
    if (FAILED(hr)) return hr;
    std::wstring path;
    hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    HRESULT result = module.UpdateClassesRegistry(false);
    result = FirstFailure(result, UnregisterModuleTypeLib(path, perUser));
    return FirstFailure(result, ApplyRegistryScript(module, kModuleScriptId, false));
}

}  // namespace OrvexWebAPI
