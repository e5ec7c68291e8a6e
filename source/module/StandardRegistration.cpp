#include "module/StandardRegistration.h"

#include <string>

#include "framework/ModulePath.h"
#include "module/ActiveXModule.h"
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

// What registration and unregistration share: the system locale, the
// classes root of the scope, and the module's own path.
template <class Work>
HRESULT InRegistrationScope(CzorActiveXModule& module, Work&& work) {
    SystemLocaleScope locale;
    const bool perUser = module.PerUserRegistration();
    UserClassesOverride classesRoot;
    HRESULT hr = perUser ? classesRoot.Apply() : S_OK;
    if (FAILED(hr)) return hr;
    std::wstring path;
    hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    return work(path, perUser);
}

}  // namespace

HRESULT RegisterServer(CzorActiveXModule& module) {
    return InRegistrationScope(module, [&](const std::wstring& path, bool perUser) {
        HRESULT hr = ApplyRegistryScript(module, kModuleScriptId, true);
        if (FAILED(hr)) return hr;
        hr = module.UpdateClassesRegistry(true);
        if (FAILED(hr)) return hr;
        return RegisterModuleTypeLib(path, perUser);
    });
}

HRESULT UnregisterServer(CzorActiveXModule& module) {
    return InRegistrationScope(module, [&](const std::wstring& path, bool perUser) {
        HRESULT result = module.UpdateClassesRegistry(false);
        result = FirstFailure(result, UnregisterModuleTypeLib(path, perUser));
        return FirstFailure(result, ApplyRegistryScript(module, kModuleScriptId, false));
    });
}

}  // namespace OrvexWebAPI
