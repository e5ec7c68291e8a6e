/*
 * Finds a property's DISPID by name and gets its value with no arguments, and reads string
 * variants as text.
 */
#include "support/DispatchProperty.h"

namespace ZorTest {

HRESULT ReadProperty(IDispatch* object, const wchar_t* name, OrvexWebAPI::UniqueVariant& value) {
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    DISPID id = DISPID_UNKNOWN;
    const HRESULT found = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(found)) return found;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.get(), nullptr,
                          nullptr);
}

std::wstring TextOf(const VARIANT& value) {
    if (value.vt != VT_BSTR) return L"<not a string>";
    // A null BSTR counts as an empty string; SysStringLen keeps text beyond an embedded null.
    return value.bstrVal ? std::wstring(value.bstrVal, SysStringLen(value.bstrVal)) : std::wstring();
}

}  // namespace ZorTest
