/*
 * Turns a VARIANT into a JSON value by recursion: ValueAt handles the scalars and passes an object
 * to ObjectOf, which asks it for its member names and whether it is an array; Member then reads
 * each property and goes back to ValueAt one level deeper. What has no JSON form throws
 * UnsendableValue, which abandons the whole conversion, so the caller gets no partial result.
 */
#include "VariantJson.h"

#include <wrl/client.h>

#include "Utf16Text.h"
#include "framework/Owners.h"
#include "script/ValueMembers.h"

using Microsoft::WRL::ComPtr;
using nlohmann::json;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueSafeArray;
using OrvexWebAPI::UniqueVariant;

namespace {

// The control's values are trees and cannot refer to themselves; an object
// that nests deeper comes from somewhere else.
constexpr int kMaxDepth = 64;

json ValueAt(const VARIANT& value, int depth);

std::string TextOf(BSTR text) {
    // A null BSTR is by convention an empty string.
    if (text == nullptr) return std::string();
    return Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), SysStringLen(text));
}

std::vector<std::wstring> NamesIn(SAFEARRAY* names) {
    std::vector<std::wstring> out;
    if (names == nullptr || SafeArrayGetDim(names) != 1) return out;
    LONG lower = 0;
    // Starts below `lower`, so that the loop runs zero times if the bounds cannot be read.
    LONG upper = -1;
    SafeArrayGetLBound(names, 1, &lower);
    SafeArrayGetUBound(names, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        UniqueBstr name;
        if (FAILED(SafeArrayGetElement(names, &i, name.put()))) throw UnsendableValue{"a member name cannot be read"};
        // The length comes from the BSTR, so a name with a null character inside stays whole.
        out.emplace_back(name.get() ? name.get() : L"", SysStringLen(name.get()));
    }
    return out;
}

json Member(IDispatch* object, const std::wstring& name, int depth) {
    LPOLESTR wide = const_cast<LPOLESTR>(name.c_str());
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(object->GetIDsOfNames(IID_NULL, &wide, 1, LOCALE_USER_DEFAULT, &id)))
        throw UnsendableValue{"the member \"" + TextOf(wide) + "\" is not found"};
    UniqueVariant value;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (FAILED(object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, value.get(), nullptr,
                              nullptr)))
        throw UnsendableValue{"the member \"" + TextOf(wide) + "\" cannot be read"};
    return ValueAt(*value.get(), depth + 1);
}

json ArrayOf(IDispatch* object, int depth) {
    const json length = Member(object, L"length", depth);
    // A length that arrives as a floating-point variant is refused too, even 3.0.
    if (!length.is_number_integer() || length.get<long long>() < 0) throw UnsendableValue{"an array has no length"};
    json out = json::array();
    // The elements are read as properties named "0", "1" and so on, up to the length; one that is
    // not found throws in Member, so holes are not filled in.
    for (long long i = 0; i < length.get<long long>(); ++i) out.push_back(Member(object, std::to_wstring(i), depth));
    return out;
}

json ObjectOf(IDispatch* object, int depth) {
    if (object == nullptr) return nullptr;
    // The outermost object has depth 0, so one at depth 64 still passes and one at 65 throws. This
    // is also what ends a cycle.
    if (depth > kMaxDepth) throw UnsendableValue{"values nest deeper than " + std::to_string(kMaxDepth) + " levels"};
    ComPtr<IValueMembers> members;
    if (FAILED(object->QueryInterface(IID_IValueMembers, reinterpret_cast<void**>(members.GetAddressOf()))))
        throw UnsendableValue{"an object that does not list its members"};
    VARIANT_BOOL isArray = VARIANT_FALSE;
    UniqueSafeArray names;
    if (FAILED(members->DescribeMembers(&isArray, names.put())))
        throw UnsendableValue{"an object's members cannot be listed"};
    if (isArray != VARIANT_FALSE) return ArrayOf(object, depth);
    json out = json::object();
    for (const std::wstring& name : NamesIn(names.get()))
        out[Utf16ToUtf8(reinterpret_cast<const char16_t*>(name.data()), name.size())] = Member(object, name, depth);
    return out;
}

json ValueAt(const VARIANT& value, int depth) {
    switch (V_VT(&value)) {
        case VT_EMPTY:
        case VT_NULL: return nullptr;
        // VARIANT_TRUE is -1, so the test is against VARIANT_FALSE.
        case VT_BOOL: return V_BOOL(&value) != VARIANT_FALSE;
        case VT_I1: return V_I1(&value);
        case VT_I2: return V_I2(&value);
        case VT_I4: return V_I4(&value);
        case VT_INT: return V_INT(&value);
        case VT_I8: return V_I8(&value);
        case VT_UI1: return V_UI1(&value);
        case VT_UI2: return V_UI2(&value);
        case VT_UI4: return V_UI4(&value);
        case VT_UINT: return V_UINT(&value);
        case VT_UI8: return V_UI8(&value);
        case VT_R4: return V_R4(&value);
        case VT_R8: return V_R8(&value);
        case VT_BSTR: return TextOf(V_BSTR(&value));
        case VT_DISPATCH: return ObjectOf(V_DISPATCH(&value), depth);
        // Dates, arrays and by-reference values end here, since the type is compared whole: VT_I4
        // with VT_BYREF set does not match VT_I4.
        default: throw UnsendableValue{"a value of variant type " + std::to_string(V_VT(&value))};
    }
}

}  // namespace

json JsonOf(const VARIANT& value) { return ValueAt(value, 0); }
