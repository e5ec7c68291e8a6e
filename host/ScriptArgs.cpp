/*
 * Converts between script's VARIANTs and C++ values: ScriptArgs reads a call's arguments,
 * ScriptResult fills in its result, and DisplayText renders a value for output. Text and Integer
 * fetch their argument through Value, which maps the position and takes off a reference, and they
 * refuse empty, null, error and object values before converting, so a bad argument ends in a
 * HostError that names it.
 */
#include "ScriptArgs.h"

#include <new>

#include "HostError.h"
#include "framework/Owners.h"

using OrvexWebAPI::UniqueVariant;

namespace {

const VARIANT& EmptyVariant() {
    static const VARIANT empty = [] {
        VARIANT v;
        VariantInit(&v);
        return v;
    }();
    return empty;
}

bool IsNothing(const VARIANT& value) {
    return V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL || V_VT(&value) == VT_ERROR;
}

bool IsObject(const VARIANT& value) { return V_VT(&value) == VT_DISPATCH || V_VT(&value) == VT_UNKNOWN; }

// Numbers print the same whatever the user's locale.
bool ChangeType(VARIANT* out, const VARIANT& value, VARTYPE type) {
    return SUCCEEDED(VariantChangeTypeEx(out, const_cast<VARIANT*>(&value), LOCALE_INVARIANT, 0, type));
}

}  // namespace

// Past the end, undefined and an argument marked as left out (DISP_E_PARAMNOTFOUND) count as
// missing; null does not.
bool ScriptArgs::IsMissing(unsigned index) const {
    const VARIANT& value = Value(index);
    return V_VT(&value) == VT_EMPTY || (V_VT(&value) == VT_ERROR && V_ERROR(&value) == DISP_E_PARAMNOTFOUND);
}

const VARIANT& ScriptArgs::Value(unsigned index) const {
    if (index >= Count()) return EmptyVariant();
    // Arguments arrive last first, with the named ones at the front of the array. With cArgs 3 and
    // one of them named, Count is 2, index 0 reads rgvarg[2] and index 1 reads rgvarg[1].
    const VARIANT& value = params_.rgvarg[params_.cArgs - 1 - index];
    if (V_VT(&value) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&value) != nullptr) return *V_VARIANTREF(&value);
    return value;
}

std::wstring ScriptArgs::Text(unsigned index, const wchar_t* what) const {
    const VARIANT& value = Value(index);
    UniqueVariant text;
    if (IsNothing(value) || IsObject(value) || !ChangeType(text.get(), value, VT_BSTR))
        throw HostError{std::wstring(what) + L" must be a string"};
    return std::wstring(V_BSTR(text.get()), SysStringLen(V_BSTR(text.get())));
}

long ScriptArgs::Integer(unsigned index, const wchar_t* what) const {
    const VARIANT& value = Value(index);
    UniqueVariant number;
    // The conversion rounds fractions and fails outside the 32-bit range: 2.6 gives 3, while
    // 3000000000 ends in the HostError.
    if (IsNothing(value) || IsObject(value) || !ChangeType(number.get(), value, VT_I4))
        throw HostError{std::wstring(what) + L" must be a number"};
    return V_I4(number.get());
}

std::wstring DisplayText(const VARIANT& given) {
    const VARIANT& value =
        V_VT(&given) == (VT_BYREF | VT_VARIANT) && V_VARIANTREF(&given) ? *V_VARIANTREF(&given) : given;
    switch (V_VT(&value)) {
        case VT_EMPTY: return L"undefined";
        case VT_NULL: return L"null";
        case VT_DISPATCH:
        case VT_UNKNOWN: return L"[object]";
        // Booleans are written out here because the plain conversion to a string would give -1 or
        // 0.
        case VT_BOOL: return V_BOOL(&value) ? L"true" : L"false";
        default: break;
    }
    UniqueVariant text;
    // A value with no text form shows its type number: an array of variants is 8192 + 12, so
    // "[vartype 8204]".
    if (!ChangeType(text.get(), value, VT_BSTR)) return L"[vartype " + std::to_wstring(V_VT(&value)) + L"]";
    return std::wstring(V_BSTR(text.get()), SysStringLen(V_BSTR(text.get())));
}

// Like the other setters it does nothing when the caller wants no result, and it overwrites
// without clearing, so the result must not own anything yet. The string is allocated first, so a
// failure leaves the result untouched.
void ScriptResult::SetText(const std::wstring& text) {
    if (out_ == nullptr) return;
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr) throw std::bad_alloc();
    V_VT(out_) = VT_BSTR;
    V_BSTR(out_) = copy;
}

void ScriptResult::SetNull() {
    if (out_ != nullptr) V_VT(out_) = VT_NULL;
}

void ScriptResult::SetBool(bool value) {
    if (out_ == nullptr) return;
    V_VT(out_) = VT_BOOL;
    V_BOOL(out_) = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void ScriptResult::SetNumber(double value) {
    if (out_ == nullptr) return;
    V_VT(out_) = VT_R8;
    V_R8(out_) = value;
}

void ScriptResult::SetDispatch(IDispatch* object) {
    if (out_ == nullptr) return;
    // The result carries a reference of its own, which the receiver releases; the object must not
    // be null.
    object->AddRef();
    V_VT(out_) = VT_DISPATCH;
    V_DISPATCH(out_) = object;
}
