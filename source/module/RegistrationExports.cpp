// The registration entry points called by the platform's registration tools
// and by installers.
#include <windows.h>

#include "module/GlobalModule.h"
#include "module/Registration.h"

using OrvexWebAPI::RegistrationScope;
using OrvexWebAPI::TheModule;

extern "C" HRESULT WINAPI DllRegisterServer() {
    return OrvexWebAPI::RegisterComponent(TheModule(), RegistrationScope::Machine);
}

extern "C" HRESULT WINAPI DllRegisterServerForCurrentUser() {
    TheModule().EnablePerUserRegistration();
    return OrvexWebAPI::RegisterComponent(TheModule(), RegistrationScope::CurrentUser);
}

extern "C" HRESULT WINAPI DllUnregisterServer() {
    return OrvexWebAPI::UnregisterComponent(TheModule(), RegistrationScope::Machine);
}

extern "C" HRESULT WINAPI DllUnregisterServerForCurrentUser() {
    TheModule().EnablePerUserRegistration();
    return OrvexWebAPI::UnregisterComponent(TheModule(), RegistrationScope::CurrentUser);
}

// "user" (in any letter case, as a whole word) switches the standard
// registration to the current user; the component's own keys still go to the
// machine-wide places of DllRegisterServer.
extern "C" HRESULT WINAPI DllInstall(BOOL install, LPCWSTR commandLine) {
    if (commandLine != nullptr && CompareStringOrdinal(commandLine, -1, L"user", -1, TRUE) == CSTR_EQUAL)
        TheModule().EnablePerUserRegistration();
    if (!install) return DllUnregisterServer();
    const HRESULT hr = DllRegisterServer();
    if (FAILED(hr)) DllUnregisterServer();
    return hr;
}
