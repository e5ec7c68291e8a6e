#include "module/StandardRegistration.h"

#include <wrl/client.h>

#include <string>

#include "framework/ModulePath.h"
#include "module/ActiveXModule.h"
#include "module/Registrar.h"
#include "module/RegistryScript.h"
#include "module/ResourceIds.h"
#include "module/TypeLibRegistration.h"
#include "module/UserClassesOverride.h"

using Microsoft::WRL::ComPtr;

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

HRESULT Register(CzorActiveXModule& module, IRegistrar* registrar, const std::wstring& path, bool perUser) {
    HRESULT hr = ApplyRegistryScript(registrar, module, kModuleScriptId, true);
    if (FAILED(hr)) return hr;
    hr = module.UpdateClassesRegistry(registrar, true);
    if (FAILED(hr)) return hr;
    return RegisterModuleTypeLib(path, perUser);
}

HRESULT Unregister(CzorActiveXModule& module, IRegistrar* registrar, const std::wstring& path, bool perUser) {
    HRESULT result = module.UpdateClassesRegistry(registrar, false);
    result = FirstFailure(result, UnregisterModuleTypeLib(path, perUser));
    return FirstFailure(result, ApplyRegistryScript(registrar, module, kModuleScriptId, false));
}

using ScopedWork = HRESULT (*)(CzorActiveXModule& module, IRegistrar* registrar, const std::wstring& path,
                               bool perUser);

// What registration and unregistration share: the system locale, the
// registrar, the module's own path and the classes root of the scope. The
// registrar is made first: its class is the machine's, and the platform looks
// classes up through HKEY_CLASSES_ROOT, which in per-user mode then stands for
// the user's classes.
HRESULT InRegistrationScope(CzorActiveXModule& module, RegistrarFactory createRegistrar, ScopedWork work) {
    SystemLocaleScope locale;
    ComPtr<IRegistrar> registrar;
    HRESULT hr = createRegistrar(registrar.GetAddressOf());
    if (FAILED(hr)) return hr;
    std::wstring path;
    hr = GetModulePath(&path);
    if (FAILED(hr)) return hr;
    const bool perUser = module.PerUserRegistration();
    UserClassesOverride classesRoot;
    hr = perUser ? classesRoot.Apply() : S_OK;
    if (FAILED(hr)) return hr;
    return work(module, registrar.Get(), path, perUser);
}

}  // namespace

HRESULT RegisterServer(CzorActiveXModule& module, RegistrarFactory createRegistrar) {
    return InRegistrationScope(module, createRegistrar, Register);
}

HRESULT UnregisterServer(CzorActiveXModule& module, RegistrarFactory createRegistrar) {
    return InRegistrationScope(module, createRegistrar, Unregister);
}

}  // namespace OrvexWebAPI
