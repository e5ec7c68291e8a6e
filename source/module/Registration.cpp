/*
 * Orders the two halves of registration and turns exceptions into a result code at this boundary.
 */
#include "module/Registration.h"

#include <olectl.h>

#include "module/StandardRegistration.h"

namespace OrvexWebAPI {

HRESULT RegisterComponent(CzorActiveXModule& module, RegistrationScope scope) {
    try {
        const HRESULT hr = RegisterServer(module);
        // Success codes other than S_OK also end here, before the component's own keys.
        if (hr != S_OK) return hr;
        WriteComponentKeys(scope);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

HRESULT UnregisterComponent(CzorActiveXModule& module, RegistrationScope scope) {
    try {
        // The result is dropped so that the content-type key is removed in either case.
        UnregisterServer(module);
        RemoveContentTypeKey(scope);
        return S_OK;
    } catch (...) {
        return SELFREG_E_CLASS;
    }
}

}  // namespace OrvexWebAPI
