// QueryPlatformInfo over WMI.
#include <windows.h>
#include <wbemcli.h>
#include <wbemprov.h>
#include <wrl/client.h>

#include "framework/Owners.h"
#include "platform/ComError.h"
#include "platform/PlatformInfo.h"
#include "script/AnsiText.h"
#include "script/Errors.h"

namespace OrvexWebAPI {

namespace {
using Microsoft::WRL::ComPtr;

// Joins the multithreaded apartment for the call, or works in the thread's
// own apartment when it already has another one (a page's thread).
class CallApartment {
public:
    // S_FALSE, for a thread already in this apartment, also counts as success and needs its own
    // CoUninitialize. A thread in another kind of apartment gets a failure, and then nothing may
    // be balanced.
    CallApartment() : joined_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
    CallApartment(const CallApartment&) = delete;
    CallApartment& operator=(const CallApartment&) = delete;
    ~CallApartment() {
        if (joined_) CoUninitialize();
    }

private:
    bool joined_;
};

// Automation calls expect a real BSTR with its length prefix, not a plain wide literal. Running
// out of memory becomes an exception, so callers never pass on a null string.
UniqueBstr MakeBstr(const wchar_t* text) {
    UniqueBstr bstr(SysAllocString(text));
    if (!bstr) throw BadAllocation();
    return bstr;
}

ComPtr<IWbemServices> ConnectCimv2() {
    ComPtr<IWbemLocator> locator;
    if (FAILED(CoCreateInstance(CLSID_WbemAdministrativeLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                                reinterpret_cast<void**>(locator.GetAddressOf()))))
        return nullptr;
    const UniqueBstr nameSpace = MakeBstr(L"root\\cimv2");
    ComPtr<IWbemServices> services;
    // Null user and password connect as the current user. The flag bounds the wait, which could
    // otherwise last indefinitely if the service does not respond.
    if (FAILED(locator->ConnectServer(nameSpace.get(), nullptr, nullptr, nullptr, WBEM_FLAG_CONNECT_USE_MAX_WAIT,
                                      nullptr, nullptr, services.GetAddressOf())))
        return nullptr;
    return services;
}

// The first object the query answers, or none.
ComPtr<IWbemClassObject> FirstObject(IWbemServices* services, const wchar_t* query) {
    const UniqueBstr language = MakeBstr(L"WQL");
    const UniqueBstr text = MakeBstr(query);
    ComPtr<IEnumWbemClassObject> objects;
    if (FAILED(
            services->ExecQuery(language.get(), text.get(), WBEM_FLAG_FORWARD_ONLY, nullptr, objects.GetAddressOf())))
        return nullptr;
    ComPtr<IWbemClassObject> object;
    ULONG returned = 0;
    // Next reports an exhausted result with a success code, so FAILED alone would miss an empty
    // answer; the count must be 1 as well.
    if (FAILED(objects->Next(WBEM_INFINITE, 1, object.GetAddressOf(), &returned)) || returned != 1) return nullptr;
    return object;
}

// False when the property cannot be got; the text then stays as it is.
bool ReadProperty(IWbemClassObject* object, const wchar_t* name, std::string& text) {
    UniqueVariant value;
    if (FAILED(object->Get(name, 0, value.get(), nullptr, nullptr))) return false;
    // The text is assigned only after a successful conversion. If PropertyText throws,
    // UniqueVariant still clears the value.
    text = PropertyText(*value.get());
    return true;
}
}  // namespace

std::string PropertyText(VARIANT& value) {
    if (value.vt != VT_BSTR) {
        // Source and destination may be the same variant: the old content is released and the new
        // string belongs to value, whose owner clears it. A VT_I4 of 42, for example, becomes
        // "42".
        const HRESULT changed = VariantChangeType(&value, &value, 0, VT_BSTR);
        if (FAILED(changed)) throw ComError(changed);
    }
    return BstrToAnsi(value.bstrVal);
}

bool QueryPlatformInfo(std::string& manufacturer, std::string& model, std::string& serialNumber) {
    // Declared first so that it is destroyed last: the COM pointers below must be released before
    // the apartment is left.
    const CallApartment apartment;
    // Process-wide and settable once; a refusal (already set) changes nothing here.
    CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr,
                         EOAC_NONE, nullptr);
    const ComPtr<IWbemServices> services = ConnectCimv2();
    if (!services) return false;
    // Maker and model are optional: an empty answer or a failed read is ignored and the query goes
    // on to the serial number. A value that cannot be converted throws and ends the whole query.
    if (const auto system = FirstObject(services.Get(), L"SELECT Model, Manufacturer FROM Win32_ComputerSystem")) {
        ReadProperty(system.Get(), L"Model", model);
        ReadProperty(system.Get(), L"Manufacturer", manufacturer);
    }
    const auto enclosure = FirstObject(services.Get(), L"SELECT * FROM Win32_SystemEnclosure");
    // Only this read decides the result; without an enclosure object the serial number is left
    // untouched.
    return enclosure && ReadProperty(enclosure.Get(), L"SerialNumber", serialNumber);
}

}  // namespace OrvexWebAPI
