/*
 * Carries values across the automation border in both directions. FromVariant goes through
 * ReadValue, which converts scalars and strings itself and hands dispatch objects to
 * ReadScriptObject; that one calls ReadValue again for each member, one depth further. ToVariant
 * goes the other way and wraps arrays and objects with JSToAXBridge. AXFuncBridge uses both:
 * arguments leave through ToVariant, the script function is invoked, and its answer returns
 * through FromVariant. While reading, an unsupported type or a failed platform call throws, so no
 * half-read object is returned.
 */
#include "script/AXJSConverter.h"

#include <wrl/client.h>

#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/Owners.h"
#include "script/AnsiText.h"
#include "script/Errors.h"
#include "script/JSToAXBridge.h"

using Microsoft::WRL::ComPtr;

namespace OrvexWebAPI {

namespace {

// Locale of the calls into script objects: the invariant one, so that no
// reading depends on the user's settings.
const LCID kScriptLocale = LOCALE_INVARIANT;

// Script objects may refer to themselves (o.self = o) or nest without end;
// reading them member by member would otherwise exhaust the stack.
const int kMaxObjectDepth = 64;

// Gives the attributes back on every way out, exceptions included, and does nothing if none were
// obtained. It only borrows info, so an owner must be declared after the ComPtr that holds the
// interface and is thus destroyed before it.
struct TypeAttrOwner {
    ITypeInfo* info;
    TYPEATTR* attributes = nullptr;
    ~TypeAttrOwner() {
        if (attributes) info->ReleaseTypeAttr(attributes);
    }
};

struct VarDescOwner {
    ITypeInfo* info;
    VARDESC* description = nullptr;
    ~VarDescOwner() {
        if (description) info->ReleaseVarDesc(description);
    }
};

JSObject ReadValue(const VARIANT& value, int depth);

// Reads the variables that the object's type information lists; what it describes as functions is
// not read.
JSObject ReadScriptObject(IDispatch* object, int depth) {
    // The outermost object has depth 0, so 65 objects inside one another are read and the 66th
    // throws.
    if (depth > kMaxObjectDepth) throw std::runtime_error("Script object nested too deeply");
    UINT count = 0;
    if (FAILED(object->GetTypeInfoCount(&count)) || count == 0)
        throw std::runtime_error("Failed to get type info count");
    ComPtr<ITypeInfo> info;
    if (FAILED(object->GetTypeInfo(0, kScriptLocale, &info)) || !info)
        throw std::runtime_error("Failed to get type info");
    TypeAttrOwner attributes{info.Get()};
    if (FAILED(info->GetTypeAttr(&attributes.attributes)) || attributes.attributes == nullptr)
        throw std::runtime_error("Failed to get type attributes");

    JSObject members = JSObject::EmptyObject();
    for (UINT index = 0; index < attributes.attributes->cVars; ++index) {
        // Made anew in each round, so one description is released before the next is fetched.
        VarDescOwner description{info.Get()};
        if (FAILED(info->GetVarDesc(index, &description.description)) || description.description == nullptr)
            throw std::runtime_error("Failed to get var desc");
        UniqueBstr name;
        UINT names = 0;
        if (FAILED(info->GetNames(description.description->memid, name.put(), 1, &names)) || names == 0 || !name)
            throw std::runtime_error("Failed to get name");
        LPOLESTR wide = name.get();
        DISPID id = DISPID_UNKNOWN;
        // The type information supplies only the name; the id to invoke is the one the object
        // itself gives for that name.
        if (FAILED(object->GetIDsOfNames(IID_NULL, &wide, 1, kScriptLocale, &id)))
            throw std::runtime_error("Failed to get id for name");
        UniqueVariant value;
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        if (FAILED(object->Invoke(id, IID_NULL, kScriptLocale, DISPATCH_PROPERTYGET, &none, value.get(), nullptr,
                                  nullptr)))
            throw std::runtime_error("Failed to get value");
        members.Property(BstrToAnsi(name.get())) = ReadValue(*value.get(), depth + 1);
    }
    return members;
}

JSObject ReadValue(const VARIANT& value, int depth) {
    switch (value.vt) {
        case VT_EMPTY:
        case VT_NULL: return JSObject();
        // Plain char may be unsigned, depending on compiler settings; the step through signed char
        // keeps the byte 0xFF at -1.
        case VT_I1: return JSObject(static_cast<int32_t>(static_cast<signed char>(value.cVal)));
        case VT_I2: return JSObject(static_cast<int32_t>(value.iVal));
        case VT_UI1: return JSObject(static_cast<int32_t>(value.bVal));
        case VT_UI2: return JSObject(static_cast<int32_t>(value.uiVal));
        case VT_I4: return JSObject(static_cast<int32_t>(value.lVal));
        case VT_UI4: return JSObject(static_cast<int32_t>(value.ulVal));
        case VT_INT: return JSObject(static_cast<int32_t>(value.intVal));
        case VT_UINT: return JSObject(static_cast<int32_t>(value.uintVal));
        case VT_R4: return JSObject(static_cast<double>(value.fltVal));
        case VT_R8: return JSObject(value.dblVal);
        // VARIANT_TRUE is -1, not 1, so everything except VARIANT_FALSE counts as true.
        case VT_BOOL: return JSObject(value.boolVal != VARIANT_FALSE);
        case VT_BSTR: return JSObject(BstrToAnsi(value.bstrVal));
        case VT_DISPATCH:
            if (value.pdispVal == nullptr) throw BadTypeid();
            return ReadScriptObject(value.pdispVal, depth);
        // By-reference variants end here too, because VT_BYREF is an extra bit in vt that matches
        // no case above; so do dates and safe arrays.
        default: throw BadTypeid();
    }
}

}  // namespace

VARIANT AXJSConverter::ToVariant(const JSObject& value) {
    VARIANT out;
    VariantInit(&out);
    switch (value.Kind()) {
        case JSObject::Null: out.vt = VT_NULL; break;
        case JSObject::Int:
            out.vt = VT_I4;
            out.lVal = value.ToInt();
            break;
        case JSObject::Bool:
            out.vt = VT_BOOL;
            out.boolVal = value.ToBool() ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case JSObject::Double:
            out.vt = VT_R8;
            out.dblVal = value.ToDouble();
            break;
        case JSObject::String:
            out.bstrVal = AnsiToBstr(value.GetString());
            out.vt = VT_BSTR;
            break;
        case JSObject::Array:
        case JSObject::Object:
            out.pdispVal = JSToAXBridge::Create(value);
            out.vt = VT_DISPATCH;
            break;
        default: throw std::invalid_argument("Unknown JSObject in conversion to VARIANT");
    }
    return out;
}

VARIANT AXJSConverter::ToVariant(JSObject&& value) {
    // Nothing is gained by handing over the other kinds, so the const overload converts them and
    // also throws for an unknown kind.
    if (value.Kind() != JSObject::Array && value.Kind() != JSObject::Object) return ToVariant(std::as_const(value));
    VARIANT out;
    VariantInit(&out);
    out.pdispVal = JSToAXBridge::Create(std::move(value));
    out.vt = VT_DISPATCH;
    return out;
}

JSObject AXJSConverter::FromVariant(const VARIANT& value) { return ReadValue(value, 0); }

// The Function value carries this bridge's address as the context for InvokeFunction, so the
// bridge must stay in place for as long as that value can be called. That is why it cannot be
// copied.
AXJSConverter::AXFuncBridge::AXFuncBridge(IDispatch* function)
    : function_(function), function_value_(&InvokeFunction, this) {
    if (function == nullptr) throw BadTypeid();
}

AXJSConverter::AXFuncBridge::~AXFuncBridge() = default;

bool AXJSConverter::AXFuncBridge::InvokeFunction(void* context, const JSObject::List& arguments, JSObject& result) {
    if (context == nullptr) return false;
    auto* self = static_cast<AXFuncBridge*>(context);

    // Clears the arguments on return and also when a later conversion throws; those converted up
    // to then are already in values.
    struct Arguments {
        std::vector<VARIANT> values;
        ~Arguments() {
            for (VARIANT& v : values) VariantClear(&v);
        }
    } converted;
    // With the room reserved, push_back cannot fail while growing, which would lose a variant that
    // nothing owns yet.
    converted.values.reserve(arguments.size());
    for (const JSObject& argument : arguments) converted.values.push_back(ToVariant(argument));

    DISPPARAMS params = {converted.values.empty() ? nullptr : converted.values.data(), nullptr,
                         static_cast<UINT>(converted.values.size()), 0};
    UniqueVariant answer;
    // DISPID_VALUE names the object's default member, which for a script function is the call
    // itself.
    const HRESULT hr = self->function_->Invoke(DISPID_VALUE, IID_NULL, kScriptLocale, DISPATCH_METHOD, &params,
                                               answer.get(), nullptr, nullptr);
    result = FromVariant(*answer.get());
    // Only S_OK counts: another success code such as S_FALSE also answers false, though result has
    // been set by then.
    return hr == S_OK;
}

}  // namespace OrvexWebAPI
