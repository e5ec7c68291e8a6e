// The border between automation values and JSObject: conversions both ways,
// the read-only dispatch over results, script functions held as values, and
// script objects read from the real JScript engine.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "framework/Owners.h"
#include "script/AXJSConverter.h"
#include "script/JSToAXBridge.h"
#include "script/ValueMembers.h"
#include "support/DispatchProperty.h"
#include "support/FakeFunction.h"
#include "support/ScriptEngineFixture.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::AXJSConverter;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::JSToAXBridge;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;
using ZorTest::FakeFunction;
using ZorTest::ReadProperty;
using ZorTest::TextOf;

namespace {

// The variant is overwritten without being cleared first, so it must be empty on entry; from then
// on it owns the result. The value is passed as const and therefore copied, not taken over.
void Convert(const JSObject& value, UniqueVariant& into) { *into.get() = AXJSConverter::ToVariant(value); }

// Only serves to give a JSObject the function kind; the tests that use it expect a refusal before
// any call.
bool NoCall(void*, const JSObject::List&, JSObject&) { return true; }

// Property and Element create what is missing, so assigning through them builds {pluginRetCode: 0,
// name: "x", list: [10, 20, 30], inner: {d: true}}. Many tests below rely on exactly these names,
// values and lengths.
JSObject SampleResult() {
    JSObject result;
    result.Property("pluginRetCode") = JSObject(0);
    result.Property("name") = JSObject("x");
    JSObject& list = result.Property("list");
    for (uint32_t i = 0; i < 3; ++i) list.Element(i) = JSObject(static_cast<int32_t>(10 * (i + 1)));
    result.Property("inner").Property("d") = JSObject(true);
    return result;
}

// Create returns an object that already counts one reference, so Attach takes it over; assigning
// the pointer would add a second and leak the bridge.
ComPtr<IDispatch> Bridge(const JSObject& value) {
    ComPtr<IDispatch> bridge;
    bridge.Attach(JSToAXBridge::Create(value));
    return bridge;
}

// The ids start at 12345, so that a test can tell an id written as DISPID_UNKNOWN from one left
// untouched. The cast is needed because GetIDsOfNames takes pointers to non-const text, though it
// only reads it.
HRESULT IdsOf(IDispatch* object, std::vector<const wchar_t*> names, std::vector<DISPID>& ids) {
    ids.assign(names.size(), 12345);
    return object->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names.data()), static_cast<UINT>(names.size()),
                                 LOCALE_USER_DEFAULT, ids.data());
}

DISPID IdOf(IDispatch* object, const wchar_t* name) {
    std::vector<DISPID> ids;
    EXPECT_HRESULT_SUCCEEDED(IdsOf(object, {name}, ids));
    return ids[0];
}

// Reports a wrong type and answers -12345, a number no test expects, so that the union is not read
// through the wrong member.
LONG IntOf(IDispatch* object, const wchar_t* name) {
    UniqueVariant value;
    EXPECT_HRESULT_SUCCEEDED(ReadProperty(object, name, value));
    EXPECT_EQ(value->vt, VT_I4);
    return value->vt == VT_I4 ? value->lVal : -12345;
}

// Hands flags and result on as they are, so that tests can also try calls the bridge must refuse
// and a read without a result pointer.
HRESULT InvokeGet(IDispatch* object, DISPID id, WORD flags, VARIANT* result) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &none, result, nullptr, nullptr);
}

// Passes for Exception or a type derived from it, and only when the whole message matches. A
// different exception is turned into a test failure here instead of ending the test.
template <class Exception>
void ExpectThrowsWith(const std::function<void()>& action, const char* message) {
    try {
        action();
        ADD_FAILURE() << "nothing thrown, expected " << message;
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), message);
    } catch (...) {
        ADD_FAILURE() << "another exception type than expected for " << message;
    }
}

// ---------------------------------------------------------------- ToVariant

TEST(ToVariant, NullBecomesNull) {
    UniqueVariant v;
    Convert(JSObject(), v);
    EXPECT_EQ(v->vt, VT_NULL);
}

TEST(ToVariant, IntKeepsAllBits) {
    for (int32_t value : {0, -7, INT_MIN, INT_MAX}) {
        UniqueVariant v;
        Convert(JSObject(value), v);
        ASSERT_EQ(v->vt, VT_I4);
        EXPECT_EQ(v->lVal, value);
    }
}

// VARIANT_TRUE is -1, all 16 bits set. A plain 1 would still count as true in many places but fail
// a comparison with VARIANT_TRUE.
TEST(ToVariant, BoolTrueHasAllBitsSet) {
    UniqueVariant yes, no;
    Convert(JSObject(true), yes);
    Convert(JSObject(false), no);
    ASSERT_EQ(yes->vt, VT_BOOL);
    EXPECT_EQ(yes->boolVal, VARIANT_TRUE);
    ASSERT_EQ(no->vt, VT_BOOL);
    EXPECT_EQ(no->boolVal, VARIANT_FALSE);
}

TEST(ToVariant, DoubleStaysDouble) {
    UniqueVariant v;
    Convert(JSObject(-2.5), v);
    ASSERT_EQ(v->vt, VT_R8);
    EXPECT_EQ(v->dblVal, -2.5);
}

TEST(ToVariant, StringIsCutAtItsFirstZeroByte) {
    UniqueVariant whole, cut, empty;
    Convert(JSObject("QUJD\n"), whole);
    // The explicit length keeps the zero byte inside the JSObject; without it the literal would
    // already end at "ab". The SysStringLen check below shows that the BSTR itself is two
    // characters long, not merely read up to a zero.
    Convert(JSObject("ab\0cd", 5), cut);
    Convert(JSObject(""), empty);
    ASSERT_EQ(whole->vt, VT_BSTR);
    EXPECT_EQ(TextOf(*whole.get()), L"QUJD\n");
    ASSERT_EQ(cut->vt, VT_BSTR);
    EXPECT_EQ(TextOf(*cut.get()), L"ab");
    EXPECT_EQ(SysStringLen(cut->bstrVal), 2u);
    ASSERT_EQ(empty->vt, VT_BSTR);
    EXPECT_EQ(TextOf(*empty.get()), L"");
}

TEST(ToVariant, ObjectAndArrayBecomeDispatchObjects) {
    JSObject array;
    // Setting element 1 alone makes an array of two, with element 0 filled in; hence the length of
    // 2 expected below.
    array.Element(1) = JSObject(5);
    UniqueVariant object, list;
    Convert(SampleResult(), object);
    Convert(array, list);
    ASSERT_EQ(object->vt, VT_DISPATCH);
    ASSERT_NE(object->pdispVal, nullptr);
    UniqueVariant name;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(object->pdispVal, L"name", name));
    EXPECT_EQ(TextOf(*name.get()), L"x");
    ASSERT_EQ(list->vt, VT_DISPATCH);
    UniqueVariant length;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(list->pdispVal, L"length", length));
    ASSERT_EQ(length->vt, VT_I4);
    EXPECT_EQ(length->lVal, 2);
}

TEST(ToVariant, FunctionIsRefused) {
    const JSObject function(&NoCall, nullptr);
    ExpectThrowsWith<std::invalid_argument>([&] { AXJSConverter::ToVariant(function); },
                                            "Unknown JSObject in conversion to VARIANT");
}

// -------------------------------------------------------------- FromVariant

VARIANT OfType(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

struct IntCase {
    const char* name;
    VARIANT input;
    int32_t expected;
};

// A lambda fills the value because each type lives in another member of the VARIANT union. It must
// capture nothing, or it would not convert to the function pointer.
IntCase MakeIntCase(const char* name, VARTYPE vt, void (*fill)(VARIANT&), int32_t expected) {
    VARIANT v = OfType(vt);
    fill(v);
    return {name, v, expected};
}

TEST(FromVariant, IntegersWidenByTheirSignedness) {
    // Signed types keep their sign and smaller unsigned ones do not gain one: 0xF0 as VT_UI1 is
    // 240, where a signed reading would give -16. A 32-bit unsigned value keeps its bits in the
    // signed result, so 0xFFFFFFFF becomes -1 and 0x80000000 becomes INT_MIN.
    const IntCase cases[] = {
        MakeIntCase(
            "I1 negative sign-extends", VT_I1, [](VARIANT& v) { v.cVal = static_cast<CHAR>(-5); }, -5),
        MakeIntCase(
            "I1 lowest", VT_I1, [](VARIANT& v) { v.cVal = static_cast<CHAR>(-128); }, -128),
        MakeIntCase(
            "I2 negative sign-extends", VT_I2, [](VARIANT& v) { v.iVal = -30000; }, -30000),
        MakeIntCase(
            "UI1 high bit zero-extends", VT_UI1, [](VARIANT& v) { v.bVal = 0xF0; }, 240),
        MakeIntCase(
            "UI2 all bits zero-extends", VT_UI2, [](VARIANT& v) { v.uiVal = 0xFFFF; }, 65535),
        MakeIntCase(
            "I4 lowest", VT_I4, [](VARIANT& v) { v.lVal = INT_MIN; }, INT_MIN),
        MakeIntCase(
            "UI4 all bits", VT_UI4, [](VARIANT& v) { v.ulVal = 0xFFFFFFFFu; }, -1),
        MakeIntCase(
            "UI4 high bit", VT_UI4, [](VARIANT& v) { v.ulVal = 0x80000000u; }, INT_MIN),
        MakeIntCase(
            "INT", VT_INT, [](VARIANT& v) { v.intVal = -2; }, -2),
        MakeIntCase(
            "UINT all but one bit", VT_UINT, [](VARIANT& v) { v.uintVal = 0xFFFFFFFEu; }, -2),
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(c.name);
        const JSObject value = AXJSConverter::FromVariant(c.input);
        ASSERT_EQ(value.Kind(), JSObject::Int);
        EXPECT_EQ(value.ToInt(), c.expected);
    }
}

TEST(FromVariant, RealsBecomeDouble) {
    VARIANT single = OfType(VT_R4);
    single.fltVal = 0.1f;
    VARIANT full = OfType(VT_R8);
    full.dblVal = -1e300;
    const JSObject widened = AXJSConverter::FromVariant(single);
    const JSObject kept = AXJSConverter::FromVariant(full);
    ASSERT_EQ(widened.Kind(), JSObject::Double);
    // The float nearest to 0.1 is not the double nearest to 0.1, so the expected value has to be
    // widened from the float as well.
    EXPECT_EQ(widened.ToDouble(), static_cast<double>(0.1f));
    ASSERT_EQ(kept.Kind(), JSObject::Double);
    EXPECT_EQ(kept.ToDouble(), -1e300);
}

TEST(FromVariant, BooleanIsTrueForAnyNonZero) {
    // 0x4000 has a zero low byte and a zero low bit, so it catches a conversion that narrows the
    // value or tests a single bit; 1 catches one that compares with VARIANT_TRUE.
    const struct {
        VARIANT_BOOL raw;
        bool expected;
    } cases[] = {{VARIANT_TRUE, true}, {1, true}, {0x4000, true}, {VARIANT_FALSE, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.raw);
        VARIANT v = OfType(VT_BOOL);
        v.boolVal = c.raw;
        const JSObject value = AXJSConverter::FromVariant(v);
        ASSERT_EQ(value.Kind(), JSObject::Bool);
        EXPECT_EQ(value.ToBool(), c.expected);
    }
}

TEST(FromVariant, EmptyAndNullBecomeNull) {
    EXPECT_EQ(AXJSConverter::FromVariant(OfType(VT_EMPTY)).Kind(), JSObject::Null);
    EXPECT_EQ(AXJSConverter::FromVariant(OfType(VT_NULL)).Kind(), JSObject::Null);
}

TEST(FromVariant, StringsBecomeAnsiText) {
    // A null BSTR is a valid empty string in automation. The last two rows show that a character
    // outside the code page becomes "?" and not a similar letter: "a" with a macron does not turn
    // into "a". The expected "b\xFC" stands apart from "cher" because a hex escape would also
    // swallow the "c".
    const struct {
        const char* name;
        BSTR text;
        std::string expected;
    } cases[] = {
        {"plain", SysAllocString(L"appName"), "appName"},
        {"cut at the first zero", SysAllocStringLen(L"ab\0cd", 5), "ab"},
        {"empty", SysAllocString(L""), ""},
        {"null string", nullptr, ""},
        {"kept by the code page", SysAllocString(L"b\u00FCcher"),
         "b\xFC"
         "cher"},
        {"a character with a look-alike in the code page", SysAllocString(L"b\u0101nk"), "b?nk"},
        {"full-width letters", SysAllocString(L"\uFF42\uFF41\uFF4E\uFF4B"), "????"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over the BSTR allocated in the table, so each one is freed at the end of its
        // round.
        UniqueVariant v;
        v->vt = VT_BSTR;
        v->bstrVal = c.text;
        const JSObject value = AXJSConverter::FromVariant(*v.get());
        ASSERT_EQ(value.Kind(), JSObject::String);
        EXPECT_EQ(value.GetString(), c.expected);
    }
}

TEST(FromVariant, OtherTypesAreBadTypeid) {
    // These three are what the by-reference cases point at, so they have to live as long as the
    // table.
    VARIANT nested = OfType(VT_I4);
    LONG number = 3;
    BSTR text = nullptr;
    // The type tag alone decides here: VT_I4 and VT_BSTR are accepted as values, but the same
    // types with VT_BYREF are refused, and the array cases carry no array at all. The 64-bit
    // integers are refused instead of being cut to 32 bits.
    const struct {
        const char* name;
        VARIANT input;
    } cases[] = {
        {"currency", OfType(VT_CY)},
        {"date", OfType(VT_DATE)},
        {"error", OfType(VT_ERROR)},
        {"unknown", OfType(VT_UNKNOWN)},
        {"decimal", OfType(VT_DECIMAL)},
        {"signed 64-bit", OfType(VT_I8)},
        {"unsigned 64-bit", OfType(VT_UI8)},
        {"null dispatch", OfType(VT_DISPATCH)},
        {"nested variant by reference",
         [&] {
             VARIANT v = OfType(VT_VARIANT | VT_BYREF);
             v.pvarVal = &nested;
             return v;
         }()},
        {"integer by reference",
         [&] {
             VARIANT v = OfType(VT_I4 | VT_BYREF);
             v.plVal = &number;
             return v;
         }()},
        {"string by reference",
         [&] {
             VARIANT v = OfType(VT_BSTR | VT_BYREF);
             v.pbstrVal = &text;
             return v;
         }()},
        {"array of integers", OfType(VT_ARRAY | VT_I4)},
        {"array of variants", OfType(VT_ARRAY | VT_VARIANT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectThrowsWith<std::bad_typeid>([&] { AXJSConverter::FromVariant(c.input); }, "bad typeid");
    }
}

// Script objects are read through their type information, which a bridge does not offer. A result
// handed to script therefore cannot be turned back into a JSObject this way.
TEST(FromVariant, DispatchWithoutTypeInformationIsRefused) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    VARIANT v = OfType(VT_DISPATCH);
    // Borrowed: the ComPtr keeps the only reference, and the bare VARIANT must not be cleared.
    v.pdispVal = bridge.Get();
    ExpectThrowsWith<std::runtime_error>([&] { AXJSConverter::FromVariant(v); }, "Failed to get type info count");
}

// ------------------------------------------------------------- JSToAXBridge

TEST(JSToAXBridge, FirstNameGetsOneAndANameKeepsItsId) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    // Ids follow the order of the first lookups, not the order of the properties. Counting from 1
    // leaves 0 free, which is DISPID_VALUE, the default member.
    const struct {
        const wchar_t* name;
        DISPID expected;
    } sequence[] = {{L"name", 1}, {L"pluginRetCode", 2}, {L"name", 1}, {L"list", 3}, {L"pluginRetCode", 2}};
    for (const auto& step : sequence) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(step.name)));
        EXPECT_EQ(IdOf(bridge.Get(), step.name), step.expected);
    }
}

TEST(JSToAXBridge, UnknownNamesAreRefused) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    // Names are compared with their case, so "NAME" does not find "name".
    for (const wchar_t* name : {L"missing", L"", L"NAME", L"pluginretcode"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::vector<DISPID> ids;
        EXPECT_EQ(IdsOf(bridge.Get(), {name}, ids), DISP_E_UNKNOWNNAME);
        EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    }
}

// A name that is not found fails the whole call but does not stop it, and it uses up no id:
// "list", third in the request, gets 2. The second lookup shows that this id was kept although the
// call failed.
TEST(JSToAXBridge, MixedNamesGetTheirIdsAndTheCallFails) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    std::vector<DISPID> ids;
    EXPECT_EQ(IdsOf(bridge.Get(), {L"name", L"missing", L"list"}, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids, (std::vector<DISPID>{1, DISPID_UNKNOWN, 2}));
    EXPECT_EQ(IdOf(bridge.Get(), L"list"), 2);
}

TEST(JSToAXBridge, OnlyAPlainPropertyGetReads) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    const DISPID id = IdOf(bridge.Get(), L"pluginRetCode");
    // The flags have to equal DISPATCH_PROPERTYGET as a whole. The combination with
    // DISPATCH_METHOD contains that bit and is still refused, so no property can be called like a
    // method.
    const struct {
        const char* name;
        WORD flags;
        HRESULT expected;
    } cases[] = {
        {"property get", DISPATCH_PROPERTYGET, S_OK},
        {"method call whose result is used", DISPATCH_METHOD | DISPATCH_PROPERTYGET, DISP_E_MEMBERNOTFOUND},
        {"method call", DISPATCH_METHOD, DISP_E_MEMBERNOTFOUND},
        {"property put", DISPATCH_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
        {"property put by reference", DISPATCH_PROPERTYPUTREF, DISP_E_MEMBERNOTFOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant value;
        EXPECT_EQ(InvokeGet(bridge.Get(), id, c.flags, value.get()), c.expected);
        if (c.expected == S_OK) {
            ASSERT_EQ(value->vt, VT_I4);
            EXPECT_EQ(value->lVal, 0);
        }
    }
}

TEST(JSToAXBridge, IdsOutsideTheTableAreNotFound) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    IdOf(bridge.Get(), L"name");
    IdOf(bridge.Get(), L"list");
    // The two lookups above used ids 1 and 2, so 3 is the first one not given out; DISPID_VALUE is
    // 0 and DISPID_UNKNOWN is -1.
    for (DISPID id : {DISPID_VALUE, DISPID_UNKNOWN, 3, 1000}) {
        SCOPED_TRACE(id);
        UniqueVariant value;
        EXPECT_EQ(InvokeGet(bridge.Get(), id, DISPATCH_PROPERTYGET, value.get()), DISP_E_MEMBERNOTFOUND);
    }
}

TEST(JSToAXBridge, ReadWithoutResultSucceeds) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    EXPECT_EQ(InvokeGet(bridge.Get(), IdOf(bridge.Get(), L"name"), DISPATCH_PROPERTYGET, nullptr), S_OK);
}

TEST(JSToAXBridge, ReadingPastTheEndGrowsOnlyTheBridgesCopy) {
    JSObject source;
    for (uint32_t i = 0; i < 3; ++i) source.Element(i) = JSObject(static_cast<int32_t>(10 * (i + 1)));
    ComPtr<IDispatch> bridge = Bridge(source);
    // The order of the reads matters. Reading "5" in an array of three creates elements 3 to 5 as
    // nulls, so the length goes from 3 to 6, and "4" then reads one of the nulls filled in.
    const struct {
        const wchar_t* name;
        VARTYPE vt;
        LONG value;
    } reads[] = {
        {L"length", VT_I4, 3}, {L"1", VT_I4, 20}, {L"5", VT_NULL, 0}, {L"length", VT_I4, 6}, {L"4", VT_NULL, 0}};
    for (const auto& read : reads) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(read.name)));
        UniqueVariant value;
        ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), read.name, value));
        ASSERT_EQ(value->vt, read.vt);
        if (read.vt == VT_I4) {
            EXPECT_EQ(value->lVal, read.value);
        }
    }
    // The bridge was made from a copy, so the array it came from keeps its three elements.
    EXPECT_EQ(source.ElementCount(), 3u);
    EXPECT_EQ(source.Property("length").ToInt(), 3);
}

TEST(JSToAXBridge, EachNestedReadHandsOutANewBridge) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    UniqueVariant first, second;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), L"list", first));
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), L"list", second));
    ASSERT_EQ(first->vt, VT_DISPATCH);
    ASSERT_EQ(second->vt, VT_DISPATCH);
    EXPECT_NE(first->pdispVal, second->pdispVal);
    UniqueVariant grown, length;
    // Reading "7" grows the first bridge's array to eight elements; the second bridge over the
    // same list must go on showing three.
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(first->pdispVal, L"7", grown));
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(second->pdispVal, L"length", length));
    ASSERT_EQ(length->vt, VT_I4);
    EXPECT_EQ(length->lVal, 3);

    UniqueVariant inner, flag;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), L"inner", inner));
    ASSERT_EQ(inner->vt, VT_DISPATCH);
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(inner->pdispVal, L"d", flag));
    ASSERT_EQ(flag->vt, VT_BOOL);
    EXPECT_EQ(flag->boolVal, VARIANT_TRUE);
}

TEST(JSToAXBridge, ShowsTheValueAsItWasWhenMade) {
    JSObject source = SampleResult();
    ComPtr<IDispatch> bridge = Bridge(source);
    // Changed after the bridge was made, so the bridge must still answer the old text.
    source.Property("name") = JSObject("changed");
    UniqueVariant name;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), L"name", name));
    EXPECT_EQ(TextOf(*name.get()), L"x");
}

// ------------------------------------------- one tree shared by its bridges

LONG LengthOf(IDispatch* array) {
    UniqueVariant length;
    EXPECT_HRESULT_SUCCEEDED(ReadProperty(array, L"length", length));
    EXPECT_EQ(length->vt, VT_I4);
    return length->vt == VT_I4 ? length->lVal : -1;
}

// The ComPtr adds a reference of its own before the variant releases the one it holds, so the
// returned object outlives this function. Anything but an object is reported and gives null.
ComPtr<IDispatch> Nested(IDispatch* object, const wchar_t* name) {
    UniqueVariant value;
    EXPECT_HRESULT_SUCCEEDED(ReadProperty(object, name, value));
    EXPECT_EQ(value->vt, VT_DISPATCH);
    return value->vt == VT_DISPATCH ? ComPtr<IDispatch>(value->pdispVal) : nullptr;
}

// Moves the value in, so the bridge becomes the sole owner of the tree. Bridge() above starts from
// a copy, which is why the sharing tests use this helper.
ComPtr<IDispatch> HandedOver(JSObject value) {
    UniqueVariant v;
    *v.get() = AXJSConverter::ToVariant(std::move(value));
    EXPECT_EQ(v->vt, VT_DISPATCH);
    return v->vt == VT_DISPATCH ? ComPtr<IDispatch>(v->pdispVal) : nullptr;
}

TEST(SharedTree, AHandedOverValueIsTakenOverNotCopied) {
    JSObject result = SampleResult();
    UniqueVariant v;
    *v.get() = AXJSConverter::ToVariant(std::move(result));
    // Reading the moved-from value is intended: handing over must leave it null, which shows that
    // the tree was taken and not copied. The const value further down has to keep its kind.
    EXPECT_EQ(result.Kind(), JSObject::Null);
    ASSERT_EQ(v->vt, VT_DISPATCH);
    EXPECT_EQ(IntOf(v->pdispVal, L"pluginRetCode"), 0);
    EXPECT_EQ(LengthOf(Nested(v->pdispVal, L"list").Get()), 3);

    const JSObject kept = SampleResult();
    UniqueVariant copied;
    *copied.get() = AXJSConverter::ToVariant(kept);
    EXPECT_EQ(kept.Kind(), JSObject::Object);
    EXPECT_EQ(LengthOf(Nested(copied->pdispVal, L"list").Get()), 3);
}

// Two bridges over one nested array share its elements until one of them has to grow it; that one
// then works on an array of its own. Reading "5" gives it 6 elements, while the other bridge and
// the parent stay at 3. The elements already there read the same on both sides.
TEST(SharedTree, ReadingPastTheEndGrowsTheArrayForThatBridgeAlone) {
    ComPtr<IDispatch> result = HandedOver(SampleResult());
    ComPtr<IDispatch> grown = Nested(result.Get(), L"list");
    ComPtr<IDispatch> other = Nested(result.Get(), L"list");
    UniqueVariant past;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(grown.Get(), L"5", past));
    EXPECT_EQ(past->vt, VT_NULL);
    EXPECT_EQ(LengthOf(grown.Get()), 6);
    EXPECT_EQ(LengthOf(other.Get()), 3);
    EXPECT_EQ(LengthOf(Nested(result.Get(), L"list").Get()), 3);
    EXPECT_EQ(IntOf(grown.Get(), L"2"), 30);
    EXPECT_EQ(IntOf(other.Get(), L"2"), 30);
}

// The outer array grows by far more than its room, so that its elements move:
// a bridge taken before keeps reading the value it was made over.
TEST(SharedTree, ABridgeTakenBeforeItsArrayGrowsStillReads) {
    JSObject rows;
    for (uint32_t i = 0; i < 3; ++i) {
        JSObject& row = rows.Element(i);
        row.Element(0) = JSObject(static_cast<int32_t>(i));
        row.Element(1) = JSObject("row");
    }
    ComPtr<IDispatch> outer = HandedOver(std::move(rows));
    // Has to be taken before the outer array grows, so that it refers to elements in their old
    // place. Row 1 holds {1, "row"}, which gives the values expected below.
    ComPtr<IDispatch> inner = Nested(outer.Get(), L"1");
    UniqueVariant past;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(outer.Get(), L"4000", past));
    EXPECT_EQ(LengthOf(outer.Get()), 4001);
    EXPECT_EQ(LengthOf(inner.Get()), 2);
    EXPECT_EQ(IntOf(inner.Get(), L"0"), 1);
    UniqueVariant text;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(inner.Get(), L"1", text));
    EXPECT_EQ(TextOf(*text.get()), L"row");
    EXPECT_EQ(IntOf(Nested(outer.Get(), L"2").Get(), L"0"), 2);
}

TEST(SharedTree, ANestedValueOutlivesTheBridgeItCameFrom) {
    ComPtr<IDispatch> result = HandedOver(SampleResult());
    ComPtr<IDispatch> list = Nested(result.Get(), L"list");
    ComPtr<IDispatch> inner = Nested(result.Get(), L"inner");
    // Drops the bridge over the whole result. The two nested bridges must keep their part of the
    // tree alive themselves, and the list must still be able to grow, from 3 to 4 elements.
    result.Reset();
    EXPECT_EQ(LengthOf(list.Get()), 3);
    EXPECT_EQ(IntOf(list.Get(), L"0"), 10);
    UniqueVariant past, flag;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(list.Get(), L"3", past));
    EXPECT_EQ(LengthOf(list.Get()), 4);
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(inner.Get(), L"d", flag));
    EXPECT_EQ(flag->vt, VT_BOOL);
}

// A sole owner grows the tree in place: what it handed out before and let go
// of does not make it copy, and what it hands out after shows the growth.
TEST(SharedTree, AGrownArrayHandsOutItsGrownElements) {
    JSObject rows;
    rows.Element(0).Element(0) = JSObject(7);
    ComPtr<IDispatch> outer = HandedOver(std::move(rows));
    // The nested bridge is a temporary and is gone at the end of this statement, so the outer one
    // is the sole owner again when it grows below.
    EXPECT_EQ(IntOf(Nested(outer.Get(), L"0").Get(), L"0"), 7);
    UniqueVariant past;
    // Reading "2" in an array of one gives it three elements; element 1 is filled in as null, as
    // the last read shows.
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(outer.Get(), L"2", past));
    EXPECT_EQ(LengthOf(outer.Get()), 3);
    EXPECT_EQ(IntOf(Nested(outer.Get(), L"0").Get(), L"0"), 7);
    UniqueVariant grown;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(outer.Get(), L"1", grown));
    EXPECT_EQ(grown->vt, VT_NULL);
}

// Each read of an element goes through a new bridge over the nested array,
// as script reads r.tokenFileNames[i]; that costs the same whatever the
// array's length. The quickest of three rounds is compared, so that a busy
// machine does not decide.
double SecondsToReadEveryElement(uint32_t count) {
    JSObject result;
    JSObject& names = result.Property("tokenFileNames");
    for (uint32_t i = 0; i < count; ++i) names.Element(i) = JSObject("token-file-name-" + std::to_string(i));
    ComPtr<IDispatch> object = HandedOver(std::move(result));
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    // Larger than any real round, so the first measurement always replaces it.
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        QueryPerformanceCounter(&start);
        for (uint32_t i = 0; i < count; ++i) {
            ComPtr<IDispatch> array = Nested(object.Get(), L"tokenFileNames");
            UniqueVariant name;
            // A failed read ends the measurement at once with a failure on record, so the 0
            // returned cannot make the test pass.
            if (!array || FAILED(ReadProperty(array.Get(), std::to_wstring(i).c_str(), name)) || name->vt != VT_BSTR) {
                ADD_FAILURE() << "element " << i << " of " << count;
                return 0;
            }
        }
        QueryPerformanceCounter(&end);
        best = std::min(best, static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
    return best;
}

TEST(SharedTree, ReadingEveryElementOfAnArrayGrowsLinearlyWithItsLength) {
    const double small = SecondsToReadEveryElement(1000);
    const double large = SecondsToReadEveryElement(10000);
    // Ten times the elements take about ten times as long when a read costs the same at every
    // length, and about a hundred times when each read copies or walks the array. A limit of 30
    // lies between the two and leaves room for noise.
    EXPECT_LT(large, 30 * small) << "1000 elements: " << small << " s, 10000 elements: " << large << " s";
}

// ------------------------------------------------------------ name table

TEST(JSToAXBridge, ManyNamesKeepTheIdsOfTheirFirstLookup) {
    JSObject array;
    array.Element(0) = JSObject(1);
    ComPtr<IDispatch> bridge = Bridge(array);
    std::vector<std::wstring> names;
    for (int i = 0; i < 300; ++i) names.push_back(std::to_wstring(i));
    names.insert(names.end(), {L" 1", L"01", L"+1", L"1x", L"length"});
    // The 300 numbers and five other names get the ids 1 to 305. Asking again from the end
    // backwards shows that an id depends neither on the order of later lookups nor on how far the
    // table has grown.
    for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(IdOf(bridge.Get(), names[i].c_str()), DISPID(i + 1));
    for (size_t i = names.size(); i-- > 0;) EXPECT_EQ(IdOf(bridge.Get(), names[i].c_str()), DISPID(i + 1));
    // The odd spellings must behave like "1". None of them may read element 0, which would give an
    // integer, and none may lengthen the array past two.
    for (const wchar_t* name : {L"1", L" 1", L"01", L"+1", L"1x"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        UniqueVariant value;
        ASSERT_HRESULT_SUCCEEDED(ReadProperty(bridge.Get(), name, value));
        EXPECT_EQ(value->vt, VT_NULL);
    }
    // Names up to "299" were looked up above, so a length of 2 also shows that only reads grow the
    // array, not lookups.
    EXPECT_EQ(LengthOf(bridge.Get()), 2);
}

// --------------------------------------------------------- listed members

struct Described {
    HRESULT hr;
    VARIANT_BOOL isArray;
    std::vector<std::wstring> names;
    bool empty_array;  // a one-dimensional array without elements
};

// Asks for the member list as a consumer would and checks its form: one dimension, BSTR elements,
// counted from 0. Without a list, names stays empty and empty_array false, so a test can tell a
// missing list from an empty one.
Described Describe(IDispatch* object) {
    ComPtr<IValueMembers> members;
    EXPECT_HRESULT_SUCCEEDED(object->QueryInterface(IID_IValueMembers, &members));
    // 12345 is neither VARIANT_TRUE nor VARIANT_FALSE, so an isArray that was never written shows
    // up in a comparison.
    Described out{E_FAIL, 12345, {}, false};
    if (!members) return out;
    SAFEARRAY* names = nullptr;
    out.hr = members->DescribeMembers(&out.isArray, &names);
    if (names == nullptr) return out;
    // The caller owns the array and has to destroy it, whichever check fails afterwards.
    const OrvexWebAPI::UniqueSafeArray owner(names);
    VARTYPE type = VT_EMPTY;
    EXPECT_HRESULT_SUCCEEDED(SafeArrayGetVartype(names, &type));
    EXPECT_EQ(type, VT_BSTR);
    EXPECT_EQ(SafeArrayGetDim(names), 1u);
    LONG low = 0, high = 0;
    SafeArrayGetLBound(names, 1, &low);
    SafeArrayGetUBound(names, 1, &high);
    EXPECT_EQ(low, 0);
    // The upper bound is inclusive. An array without elements has -1 here, so the loop does not
    // run.
    for (LONG i = low; i <= high; ++i) {
        BSTR text = nullptr;
        EXPECT_HRESULT_SUCCEEDED(SafeArrayGetElement(names, &i, &text));
        // SafeArrayGetElement hands out a copy of the string, which has to be freed separately
        // from the array.
        const UniqueBstr held(text);
        out.names.emplace_back(text, SysStringLen(text));
    }
    out.empty_array = high < low;
    return out;
}

TEST(ValueMembers, AnObjectListsItsNamesInByteOrder) {
    JSObject result = SampleResult();
    // Added last but expected first: in byte order capitals come before "_", and "_" before small
    // letters. An order that ignored case would put "Zeta" at the end.
    result.Property("Zeta") = JSObject(1);
    result.Property("_") = JSObject(2);
    ComPtr<IDispatch> object = HandedOver(std::move(result));
    const Described described = Describe(object.Get());
    EXPECT_EQ(described.hr, S_OK);
    EXPECT_EQ(described.isArray, VARIANT_FALSE);
    EXPECT_EQ(described.names,
              (std::vector<std::wstring>{L"Zeta", L"_", L"inner", L"list", L"name", L"pluginRetCode"}));
    // Every listed name has to be readable through the same object, or a consumer walking the list
    // would run into errors.
    for (const std::wstring& name : described.names) {
        UniqueVariant value;
        EXPECT_HRESULT_SUCCEEDED(ReadProperty(object.Get(), name.c_str(), value))
            << std::string(name.begin(), name.end());
    }
    EXPECT_EQ(Describe(Nested(object.Get(), L"inner").Get()).names, std::vector<std::wstring>{L"d"});
}

TEST(ValueMembers, ANestedArrayIsAnArrayWithoutNames) {
    ComPtr<IDispatch> object = HandedOver(SampleResult());
    ComPtr<IDispatch> list = Nested(object.Get(), L"list");
    // Puts a name into the bridge's lookup table first, to show that names looked up do not appear
    // among the listed members. An array reports its kind and an empty list; its elements are
    // reached through "length" and the indexes.
    IdOf(list.Get(), L"length");
    const Described described = Describe(list.Get());
    EXPECT_EQ(described.hr, S_OK);
    EXPECT_EQ(described.isArray, VARIANT_TRUE);
    EXPECT_TRUE(described.empty_array);
    EXPECT_EQ(LengthOf(list.Get()), 3);
}

// An object without members still answers a real array of zero elements, not a null pointer, so a
// consumer needs no special case.
TEST(ValueMembers, AnEmptyObjectListsAnEmptyArray) {
    const Described described = Describe(Bridge(JSObject::EmptyObject()).Get());
    EXPECT_EQ(described.hr, S_OK);
    EXPECT_EQ(described.isArray, VARIANT_FALSE);
    EXPECT_TRUE(described.empty_array);
}

TEST(ValueMembers, MissingOutPointersAreRefused) {
    ComPtr<IDispatch> object = Bridge(SampleResult());
    ComPtr<IValueMembers> members;
    ASSERT_HRESULT_SUCCEEDED(object.As(&members));
    VARIANT_BOOL isArray = VARIANT_TRUE;
    // An invalid address on purpose: the call must refuse before it touches either pointer, and
    // nothing here may free this one.
    SAFEARRAY* names = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(members->DescribeMembers(nullptr, &names), E_POINTER);
    EXPECT_EQ(members->DescribeMembers(&isArray, nullptr), E_POINTER);
    EXPECT_EQ(members->DescribeMembers(nullptr, nullptr), E_POINTER);
}

// COM requires that asking any interface of an object for IUnknown gives the same pointer, since
// that is how callers tell whether two interfaces belong to one object.
TEST(ValueMembers, TheInterfaceBelongsToTheSameObject) {
    ComPtr<IDispatch> object = Bridge(SampleResult());
    ComPtr<IValueMembers> members;
    ASSERT_HRESULT_SUCCEEDED(object.As(&members));
    ComPtr<IUnknown> fromDispatch, fromMembers;
    ASSERT_HRESULT_SUCCEEDED(object.As(&fromDispatch));
    ASSERT_HRESULT_SUCCEEDED(members.As(&fromMembers));
    EXPECT_EQ(fromDispatch.Get(), fromMembers.Get());
    ComPtr<IDispatch> back;
    ASSERT_HRESULT_SUCCEEDED(members.As(&back));
    EXPECT_EQ(back.Get(), object.Get());
}

TEST(JSToAXBridge, ReadsThatCannotBeDoneAreNotFound) {
    JSObject holder;
    holder.Property("f") = JSObject(&NoCall, nullptr);
    JSObject list;
    list.Element(0) = JSObject(1);
    ComPtr<IDispatch> object = Bridge(holder);
    ComPtr<IDispatch> array = Bridge(list);
    UniqueVariant function, huge;
    // The name is found, and it is the read that fails: a function has no VARIANT form. Converting
    // it directly throws, but across the dispatch border the failure must arrive as an HRESULT.
    EXPECT_EQ(ReadProperty(object.Get(), L"f", function), DISP_E_MEMBERNOTFOUND);
    // INT_MAX as an index would need an array of 2147483648 elements. The read has to fail instead
    // of trying to grow that far.
    EXPECT_EQ(ReadProperty(array.Get(), L"2147483647", huge), DISP_E_MEMBERNOTFOUND);
}

TEST(JSToAXBridge, FunctionIsNotBridgeable) {
    const JSObject function(&NoCall, nullptr);
    ExpectThrowsWith<std::invalid_argument>([&] { JSToAXBridge::Create(function); },
                                            "JSObject function not bridgeable");
}

// IValueMembers is answered as well, as the tests above show; the interfaces refused here are
// others that a script host might ask for.
TEST(JSToAXBridge, QueryInterfaceHandsOutOnlyDispatchAndUnknown) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    EXPECT_EQ(bridge->QueryInterface(IID_IDispatch, nullptr), E_POINTER);
    for (const IID* iid : {&IID_IDispatch, &IID_IUnknown}) {
        void* out = nullptr;
        ASSERT_EQ(bridge->QueryInterface(*iid, &out), S_OK);
        EXPECT_EQ(out, static_cast<void*>(bridge.Get()));
        // Gives back the reference that a successful QueryInterface adds.
        static_cast<IUnknown*>(out)->Release();
    }
    for (const IID* iid : {&IID_IClassFactory, &IID_ITypeInfo, &IID_IEnumVARIANT}) {
        // Starts non-null to show that a refusal clears the pointer, as COM requires, so that a
        // caller cannot release a stale one.
        void* out = reinterpret_cast<void*>(1);
        EXPECT_EQ(bridge->QueryInterface(*iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(JSToAXBridge, OffersNoTypeInformation) {
    ComPtr<IDispatch> bridge = Bridge(SampleResult());
    // Starts at 7, so that the 0 below is known to have been written.
    UINT count = 7;
    EXPECT_EQ(bridge->GetTypeInfoCount(nullptr), E_INVALIDARG);
    EXPECT_EQ(bridge->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 0u);
    ComPtr<ITypeInfo> info;
    EXPECT_EQ(bridge->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), E_NOTIMPL);
}

TEST(JSToAXBridge, ReferenceCountStartsAtOneAndEndsTheObjectAtZero) {
    // A raw pointer, because a ComPtr would add and release references of its own. The last
    // Release destroys the object, after which the pointer must not be used.
    IDispatch* bridge = JSToAXBridge::Create(SampleResult());
    EXPECT_EQ(bridge->AddRef(), 2u);
    EXPECT_EQ(bridge->AddRef(), 3u);
    EXPECT_EQ(bridge->Release(), 2u);
    EXPECT_EQ(bridge->Release(), 1u);
    EXPECT_EQ(bridge->Release(), 0u);
}

// ------------------------------------------------------------- AXFuncBridge

using FuncBridge = AXJSConverter::AXFuncBridge;

TEST(AXFuncBridge, NullFunctionIsBadTypeid) {
    ExpectThrowsWith<std::bad_typeid>([] { FuncBridge bridge(nullptr); }, "bad typeid");
}

TEST(AXFuncBridge, HoldsOneReferenceForItsLife) {
    FakeFunction function;
    {
        auto bridge = std::make_shared<FuncBridge>(&function);
        // One reference belongs to the fake itself and one to the bridge. Sharing the bridge,
        // copying its function value and calling through that copy must not add more, and the
        // count is back at 1 once the bridge is gone.
        EXPECT_EQ(function.references(), 2);
        auto second_owner = bridge;
        const JSObject copy = bridge->GetFunction();
        JSObject result;
        EXPECT_TRUE(copy.Call({}, result));
        EXPECT_EQ(function.references(), 2);
    }
    EXPECT_EQ(function.references(), 1);
}

TEST(AXFuncBridge, CallsTheDefaultMemberWithTheListInArrayOrder) {
    FakeFunction function;
    FuncBridge bridge(&function);
    JSObject result;
    ASSERT_TRUE(bridge.GetFunction().Call({JSObject(1), JSObject("two"), JSObject(2.5)}, result));
    ASSERT_EQ(function.calls.size(), 1u);
    const FakeFunction::Call& call = function.calls[0];
    EXPECT_EQ(call.id, DISPID_VALUE);
    EXPECT_TRUE(call.riid_null);
    EXPECT_EQ(call.flags, DISPATCH_METHOD);
    EXPECT_EQ(call.named, 0u);
    EXPECT_TRUE(call.has_result);
    EXPECT_FALSE(call.has_exception);
    EXPECT_FALSE(call.has_argument_error);
    // The arguments stand in the call's array in the order of the list. Automation expects the
    // last argument first, so a script function sees them reversed;
    // SeveralArgumentsArriveInReverse below shows the effect.
    EXPECT_EQ(call.types, (std::vector<VARTYPE>{VT_I4, VT_BSTR, VT_R8}));
    ASSERT_EQ(call.texts.size(), 3u);
    EXPECT_EQ(call.texts[0], L"1");
    EXPECT_EQ(call.texts[1], L"two");
}

TEST(AXFuncBridge, SucceedsOnlyForPlainSuccessAndKeepsTheAnswer) {
    // S_FALSE would pass the SUCCEEDED macro, yet Call answers true for S_OK alone. The answer 7
    // is converted in every case, so a caller finds it in the result even when the call counts as
    // failed.
    const struct {
        const char* name;
        HRESULT code;
        bool expected;
    } cases[] = {
        {"success", S_OK, true},
        {"success with false", S_FALSE, false},
        {"script exception", DISP_E_EXCEPTION, false},
        {"error already reported", static_cast<HRESULT>(0x80020101), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeFunction function;
        function.answer->vt = VT_I4;
        function.answer->lVal = 7;
        function.answer_code = c.code;
        FuncBridge bridge(&function);
        JSObject result;
        EXPECT_EQ(bridge.GetFunction().Call({JSObject(0)}, result), c.expected);
        ASSERT_EQ(result.Kind(), JSObject::Int);
        EXPECT_EQ(result.ToInt(), 7);
    }
}

TEST(AXFuncBridge, AnswerThatCannotBeReadThrowsFromCall) {
    FakeFunction function;
    function.answer->vt = VT_DATE;
    function.answer->date = 1.0;
    FuncBridge bridge(&function);
    JSObject result;
    ExpectThrowsWith<std::bad_typeid>([&] { bridge.GetFunction().Call({}, result); }, "bad typeid");
    // The exception must neither leak a reference to the function nor drop the one the bridge
    // still holds.
    EXPECT_EQ(function.references(), 2);
}

TEST(AXFuncBridge, ArgumentThatCannotBeConvertedThrowsBeforeTheCall) {
    FakeFunction function;
    FuncBridge bridge(&function);
    JSObject result;
    // The first argument converts and the second, a function value, does not. All arguments are
    // converted before the function is invoked, so the fake must not have seen any call.
    const JSObject::List arguments{JSObject(1), bridge.GetFunction()};
    ExpectThrowsWith<std::invalid_argument>([&] { bridge.GetFunction().Call(arguments, result); },
                                            "Unknown JSObject in conversion to VARIANT");
    EXPECT_TRUE(function.calls.empty());
}

// ------------------------------------------------- real JScript values

using ScriptValues = ZorTest::ScriptEngineFixture;

TEST_F(ScriptValues, ObjectLiteralBecomesObjectWithItsMembers) {
    UniqueVariant literal;
    Evaluate(L"({a: 1, b: \"x\", c: {d: true}, e: 2.5, f: null, g: -3})", literal);
    ASSERT_EQ(literal->vt, VT_DISPATCH);
    JSObject value = AXJSConverter::FromVariant(*literal.get());
    ASSERT_EQ(value.Kind(), JSObject::Object);
    for (const char* name : {"a", "b", "c", "e", "f", "g"}) EXPECT_TRUE(value.HasProperty(name)) << name;
    // "d" belongs to the nested object and must not appear among the members of the outer one.
    EXPECT_FALSE(value.HasProperty("d"));
    EXPECT_EQ(value.Property("a").Kind(), JSObject::Int);
    EXPECT_EQ(value.Property("a").ToInt(), 1);
    EXPECT_EQ(value.Property("b").GetString(), "x");
    JSObject& nested = value.Property("c");
    ASSERT_EQ(nested.Kind(), JSObject::Object);
    EXPECT_EQ(nested.Property("d").Kind(), JSObject::Bool);
    EXPECT_TRUE(nested.Property("d").ToBool());
    EXPECT_EQ(value.Property("e").Kind(), JSObject::Double);
    EXPECT_EQ(value.Property("e").ToDouble(), 2.5);
    EXPECT_EQ(value.Property("f").Kind(), JSObject::Null);
    EXPECT_EQ(value.Property("g").ToInt(), -3);
}

// Every script object has a "constructor" through its prototype. It must not be taken for data, or
// an empty literal would not come out empty.
TEST_F(ScriptValues, ObjectWithoutDataMembersBecomesEmptyObject) {
    UniqueVariant empty;
    Evaluate(L"({})", empty);
    ASSERT_EQ(empty->vt, VT_DISPATCH);
    const JSObject value = AXJSConverter::FromVariant(*empty.get());
    EXPECT_EQ(value.Kind(), JSObject::Object);
    EXPECT_FALSE(value.HasProperty("constructor"));
}

TEST_F(ScriptValues, SelfReferringObjectIsRefusedInsteadOfExhaustingTheStack) {
    UniqueVariant cyclic, deep;
    Evaluate(L"(function(){ var o = {a: 1}; o.self = o; return o; })()", cyclic);
    // Nests 41 objects, level 40 outermost and level 0 innermost. This is legitimate depth and has
    // to convert in full, so the limit that stops the cyclic object must lie above it.
    Evaluate(L"(function(){ var o = {level: 0}; for (var i = 1; i <= 40; ++i) o = {level: i, inner: o}; return o; })()",
             deep);
    ExpectThrowsWith<std::runtime_error>([&] { AXJSConverter::FromVariant(*cyclic.get()); },
                                         "Script object nested too deeply");
    JSObject value = AXJSConverter::FromVariant(*deep.get());
    // Walks inwards by pointer; each step checks the number at its depth, so a level lost or
    // repeated on the way is noticed.
    JSObject* level = &value;
    for (int i = 40; i > 0; --i) {
        ASSERT_EQ(level->Property("level").ToInt(), i);
        level = &level->Property("inner");
    }
    EXPECT_EQ(level->Property("level").ToInt(), 0);

    // The same refusal has to come through when the cyclic object is the answer of a function, in
    // which case it is thrown from Call.
    ComPtr<IDispatch> answer_cyclic = EvaluateObject(L"(function(){ var o = {}; o.self = o; return o; })");
    ASSERT_TRUE(answer_cyclic);
    FuncBridge bridge(answer_cyclic.Get());
    JSObject result;
    ExpectThrowsWith<std::runtime_error>([&] { bridge.GetFunction().Call({}, result); },
                                         "Script object nested too deeply");
}

TEST_F(ScriptValues, FunctionAnswersConvertByKind) {
    ComPtr<IDispatch> plus_one = EvaluateObject(L"(function(x){ return x + 1; })");
    ComPtr<IDispatch> nothing = EvaluateObject(L"(function(){ })");
    ASSERT_TRUE(plus_one && nothing);
    FuncBridge add(plus_one.Get());
    FuncBridge silent(nothing.Get());

    // "none" starts as an integer, so that the null found after the call shows that a function
    // without a return value overwrote it.
    JSObject integer, real, none(1);
    EXPECT_TRUE(add.GetFunction().Call({JSObject(41)}, integer));
    EXPECT_TRUE(add.GetFunction().Call({JSObject(1.5)}, real));
    EXPECT_TRUE(silent.GetFunction().Call({}, none));
    ASSERT_EQ(integer.Kind(), JSObject::Int);
    EXPECT_EQ(integer.ToInt(), 42);
    ASSERT_EQ(real.Kind(), JSObject::Double);
    EXPECT_EQ(real.ToDouble(), 2.5);
    EXPECT_EQ(none.Kind(), JSObject::Null);
}

// A JScript Date object reaches the control as a dispatch object; a date value
// that script holds (an automation date it was given) comes back as VT_DATE.
TEST_F(ScriptValues, FunctionReturningADateThrowsBadTypeid) {
    ComPtr<IDispatch> maker = EvaluateObject(L"(function(d){ return function(){ return d; }; })");
    ASSERT_TRUE(maker);
    // The outer script function only wraps the date in a closure, because a VT_DATE value cannot
    // be written as a script literal. The closure is then the function whose answer fails to
    // convert.
    UniqueVariant date, closure;
    date->vt = VT_DATE;
    date->date = 45000.5;
    // Borrows the variant as the only argument; "date" still owns it and has to live until the
    // call is over.
    DISPPARAMS one = {date.get(), nullptr, 1, 0};
    ASSERT_EQ(maker->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &one, closure.get(), nullptr,
                            nullptr),
              S_OK);
    ASSERT_EQ(closure->vt, VT_DISPATCH);
    FuncBridge bridge(closure->pdispVal);
    JSObject result;
    ExpectThrowsWith<std::bad_typeid>([&] { bridge.GetFunction().Call({}, result); }, "bad typeid");
}

TEST_F(ScriptValues, ThrowingFunctionFailsTheCall) {
    ComPtr<IDispatch> thrower = EvaluateObject(L"(function(){ throw new Error(\"boom\"); })");
    ASSERT_TRUE(thrower);
    FuncBridge bridge(thrower.Get());
    JSObject result;
    // A script exception is an ordinary failed call, not a C++ exception: Call answers false with
    // a null result, and the message reaches the script site.
    EXPECT_FALSE(bridge.GetFunction().Call({JSObject(1)}, result));
    EXPECT_EQ(result.Kind(), JSObject::Null);
    ASSERT_FALSE(site_.errors().empty());
    EXPECT_NE(site_.errors().back().find(L"boom"), std::wstring::npos);
}

// Reads every kind of member from inside the engine and returns the findings as one text.
// "missing" is undefined because its name is refused, and the assignment raises a script error
// because the bridge accepts no property put; pluginRetCode is still 0 afterwards.
TEST_F(ScriptValues, ScriptReadsTheArgumentObjectButCannotWriteIt) {
    ComPtr<IDispatch> probe = EvaluateObject(
        L"(function(o){ var wrote; try { o.pluginRetCode = 5; wrote = 'wrote'; } catch (e) { wrote = 'refused'; }"
        L" return typeof o.pluginRetCode + ':' + o.pluginRetCode + ':' + o.name + ':' + (o.missing === undefined)"
        L" + ':' + o.list.length + ':' + o.list[1] + ':' + o.inner.d + ':' + wrote; })");
    ASSERT_TRUE(probe);
    FuncBridge bridge(probe.Get());
    JSObject result;
    ASSERT_TRUE(bridge.GetFunction().Call({SampleResult()}, result));
    ASSERT_EQ(result.Kind(), JSObject::String);
    EXPECT_EQ(result.GetString(), "number:0:x:true:3:20:true:refused");
}

// AXFuncBridge passes the list on unchanged, while automation stores the last argument first.
// Script parameter a therefore receives "second". Whoever calls with more than one argument has to
// reckon with this order.
TEST_F(ScriptValues, SeveralArgumentsArriveInReverse) {
    ComPtr<IDispatch> pair = EvaluateObject(L"(function(a, b){ return a + ',' + b; })");
    ASSERT_TRUE(pair);
    FuncBridge bridge(pair.Get());
    JSObject result;
    ASSERT_TRUE(bridge.GetFunction().Call({JSObject("first"), JSObject("second")}, result));
    EXPECT_EQ(result.GetString(), "second,first");
}

}  // namespace
