// The control as automation sees it: names and identifiers from its own type
// library, the platform's argument coercion, the answers of getVersion and
// the callback setters, and the frame every result method runs.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/MethodFrame.h"
#include "control/PluginException.h"
#include "control/zorPlugin.h"
#include "framework/Owners.h"
#include "support/Apartment.h"
#include "support/DispatchProperty.h"
#include "support/FakeFunction.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::ArgText;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::RunResultMethod;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;
using ZorTest::ComApartment;
using ZorTest::FakeFunction;
using ZorTest::ReadProperty;
using ZorTest::TextOf;

namespace {

// Reads a named property as a 32-bit integer. Both checks are non-fatal, so the test goes on after
// a failure; the fallback -12345 matches no value these tests expect, so the caller's own
// comparison fails too instead of reading the wrong union member.
LONG IntProperty(IDispatch* object, const wchar_t* name) {
    UniqueVariant value;
    EXPECT_HRESULT_SUCCEEDED(ReadProperty(object, name, value));
    EXPECT_EQ(value->vt, VT_I4);
    return value->vt == VT_I4 ? value->lVal : -12345;
}

// ------------------------------------------------------------ method frame

using Frame = ComApartment;

// Each case writes the same three properties and then throws, so whatever differs afterwards is
// the frame's doing. The code starts at 0 and must end at 13, while sessionHandle and b64Data must
// survive. The thrown int shows that catching std::exception alone would not be enough.
TEST_F(Frame, AnyExceptionKeepsTheDataAndReportsThirteen) {
    // The lambdas capture nothing, which is what lets them convert to a plain function pointer and
    // sit in a table.
    const struct {
        const char* name;
        void (*raise)();
    } cases[] = {
        {"runtime error", [] { throw std::runtime_error("Property request on non-object"); }},
        {"plugin exception", [] { throw OrvexWebAPI::ZOR::CPluginException(17); }},
        {"plain int", [] { throw 5; }},
        {"memory exhausted", [] { throw std::bad_alloc(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant out;
        const HRESULT hr = RunResultMethod(out.get(), [&](JSObject& result) {
            result.Property("pluginRetCode") = JSObject(0);
            result.Property("sessionHandle") = JSObject(7);
            result.Property("b64Data") = JSObject("QUJD\n");
            c.raise();
        });
        // The failure travels inside the result object as pluginRetCode; the HRESULT stays S_OK,
        // so a caller that looks only at it sees no error.
        EXPECT_EQ(hr, S_OK);
        // Fatal on purpose: pdispVal is meaningless unless the variant holds a dispatch pointer,
        // and the lines below call through it.
        ASSERT_EQ(out->vt, VT_DISPATCH);
        EXPECT_EQ(IntProperty(out->pdispVal, L"pluginRetCode"), 13);
        EXPECT_EQ(IntProperty(out->pdispVal, L"sessionHandle"), 7);
        UniqueVariant data;
        ASSERT_HRESULT_SUCCEEDED(ReadProperty(out->pdispVal, L"b64Data", data));
        EXPECT_EQ(TextOf(*data.get()), L"QUJD\n");
    }
}

// With nothing written before the throw, the frame still has to produce an object to carry 13.
// Compare the next test, where work that writes nothing and returns normally yields VT_NULL.
TEST_F(Frame, ExceptionBeforeAnyWriteStillGivesAnObject) {
    UniqueVariant out;
    EXPECT_EQ(RunResultMethod(out.get(), [](JSObject&) { throw std::logic_error("early"); }), S_OK);
    ASSERT_EQ(out->vt, VT_DISPATCH);
    EXPECT_EQ(IntProperty(out->pdispVal, L"pluginRetCode"), 13);
}

// An untouched result comes back as VT_NULL, not as an empty object, so callers cannot assume that
// S_OK means there is a dispatch pointer to read.
TEST_F(Frame, ResultWithoutWritesIsNull) {
    UniqueVariant out;
    EXPECT_EQ(RunResultMethod(out.get(), [](JSObject&) {}), S_OK);
    EXPECT_EQ(out->vt, VT_NULL);
}

// The frame adds pluginRetCode only when an exception reaches it. Work that returns normally keeps
// exactly what it wrote: fnRetCode reads -4, and asking for pluginRetCode gives
// DISP_E_UNKNOWNNAME.
TEST_F(Frame, SuccessfulWorkAddsNoCode) {
    UniqueVariant out;
    EXPECT_EQ(RunResultMethod(out.get(), [](JSObject& result) { result.Property("fnRetCode") = JSObject(-4); }), S_OK);
    ASSERT_EQ(out->vt, VT_DISPATCH);
    EXPECT_EQ(IntProperty(out->pdispVal, L"fnRetCode"), -4);
    UniqueVariant code;
    EXPECT_EQ(ReadProperty(out->pdispVal, L"pluginRetCode", code), DISP_E_UNKNOWNNAME);
}

// A null result pointer does not skip the work, whose side effects may matter. The throw comes
// after a write, so the path that would record 13 is exercised as well and must neither write
// through the null pointer nor let the exception out.
TEST_F(Frame, WithoutOutPointerTheWorkRunsAndNothingIsWritten) {
    bool ran = false;
    EXPECT_EQ(RunResultMethod(nullptr,
                              [&](JSObject& result) {
                                  ran = true;
                                  result.Property("pluginRetCode") = JSObject(0);
                                  throw std::runtime_error("after the write");
                              }),
              S_OK);
    EXPECT_TRUE(ran);
}

// Presence is decided by the text up to the first zero character, not by the BSTR's stored length.
// The three-character string that begins with a zero therefore counts as absent, and the
// five-character "ab", zero, "cd" is present as "ab". An absent argument gives a null pointer, not
// an empty string.
TEST(ArgText, MissingAndEmptyAreBothAbsent) {
    const struct {
        const char* name;
        BSTR text;
        bool present;
        std::string expected;
    } cases[] = {
        {"missing", nullptr, false, ""},
        {"empty", SysAllocString(L""), false, ""},
        {"leading zero character", SysAllocStringLen(L"\0ab", 3), false, ""},
        {"text", SysAllocString(L"zorApp"), true, "zorApp"},
        {"cut at a zero character", SysAllocStringLen(L"ab\0cd", 5), true, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes over the string allocated in the table and frees it at the end of this pass.
        // Declared before the ArgText, it outlives it.
        UniqueBstr owner(c.text);
        const ArgText argument(c.text);
        EXPECT_EQ(argument.present(), c.present);
        if (c.present) {
            // Must stop the test on null, because the next line builds a std::string from the
            // pointer.
            ASSERT_NE(argument.get(), nullptr);
            EXPECT_EQ(std::string(argument.get()), c.expected);
        } else {
            EXPECT_EQ(argument.get(), nullptr);
        }
    }
}

// ------------------------------------------------------- control dispatch

struct MethodName {
    const wchar_t* name;
    DISPID id;
    // Order matters: an entry's index is the DISPID expected for that parameter name.
    std::vector<const wchar_t*> parameters;  // the [out, retval] one last
};

// The expected dispatch contract, one row per method. Script binds by these names and numbers, so
// a row has to change together with the type library. The numbering has gaps at 8, 11, 33 and 48,
// which UnassignedIdentifiersAreNotFound checks. The table is built on the first call and shared
// by later ones.
const std::vector<MethodName>& MethodTable() {
    static const std::vector<MethodName> table = {
        {L"tavInit", 1, {L"retVal"}},
        {L"tavStartProvisioning", 2, {L"appName", L"result"}},
        {L"tavSendData", 3, {L"appName", L"sessionHandle", L"dataType", L"b64Data", L"result"}},
        {L"tavReceiveData", 4, {L"appName", L"sessionHandle", L"dataType", L"expDataLen", L"result"}},
        {L"tavDeInit", 5, {L"result"}},
        {L"tavEndProvisioning", 6, {L"appName", L"sessionHandle", L"expEncTokenLen", L"encTokenFilename", L"result"}},
        {L"tavEndProvisioningDomainBinding",
         7,
         {L"appName", L"sessionHandle", L"expEncTokenLen", L"encTokenFilename", L"enableDomainBinding",
          L"bindingDomain", L"result"}},
        {L"tavProcessSVPMessage", 9, {L"appName", L"sessionHandle", L"b64Data", L"result"}},
        {L"tavGetSVPMessage", 10, {L"appName", L"sessionHandle", L"expDataLen", L"result"}},
        {L"tavSendAndReceiveData",
         12,
         {L"appName", L"sessionHandle", L"dataType", L"b64InData", L"expOutDataLen", L"result"}},
        {L"tavGetCapabilities", 13, {L"appName", L"type", L"expDataLen", L"result"}},
        {L"tavGetVersion", 14, {L"result"}},
        {L"tavInstall", 15, {L"appName", L"srcFile", L"result"}},
        {L"tavUninstall", 16, {L"appName", L"result"}},
        {L"tavDoFWUpdate", 17, {L"result"}},
        {L"tavGetOTP",
         18,
         {L"appName", L"sessionHandle", L"b64EncToken", L"b64VendorData", L"expOTPLen", L"expEncTokenLen",
          L"encTokenFilename", L"result"}},
        {L"tavEnumerateTokensDomainBinding", 19, {L"result"}},
        {L"tavDeleteTokenDomainBinding", 20, {L"encTokenFilename", L"result"}},
        {L"tavRegisterEventCallback", 21, {L"appID", L"EventCallback", L"result"}},
        {L"tavUnRegisterEventCallback", 22, {L"appID", L"result"}},
        {L"getVersion", 23, {L"result"}},
        {L"mekInit", 24, {L"CommsMode", L"AppletId", L"result"}},
        {L"mekEstablishSession", 25, {L"result"}},
        {L"mekDeInit", 26, {L"result"}},
        {L"mekCloseSession", 27, {L"result"}},
        {L"mekMouseUp", 28, {L"Dimensions", L"result"}},
        {L"mekMouseDown", 29, {L"Dimensions", L"result"}},
        {L"mekSubmitButton", 30, {L"CaptchaStr", L"result"}},
        {L"mekCancelButton", 31, {L"result"}},
        {L"mekClearButton", 32, {L"result"}},
        {L"mekSubmitFrame", 34, {L"ImageId", L"FramePosition", L"FrameBuffer", L"result"}},
        {L"mekSendRecv", 35, {L"dataType", L"InBuffer", L"ExpectedLen", L"mekCommandID", L"result"}},
        {L"mekRepaintImage", 36, {L"result"}},
        {L"mekCreateStdImage",
         37,
         {L"ImageType", L"ImageId", L"ImagePos", L"ImageSize", L"ImageColor", L"ButtonSize", L"ButtonColor",
          L"FontType", L"FontColor", L"CaptchaLen", L"LogoSize", L"LogoBuffer", L"LogoSignatureLen",
          L"LogosignatureBuffer", L"result"}},
        {L"mekProcessRemoteMekMessage",
         38,
         {L"SessionId", L"ImageId", L"ChannelSetupMessage", L"b64EncToken", L"TokenFileName", L"RemoteMekBuffer",
          L"FramePosition", L"ImageSize", L"result"}},
        {L"mekGetVersion", 39, {L"mekVersion", L"result"}},
        {L"setMouseUpCallback", 40, {L"MouseUpCallback", L"result"}},
        {L"setMouseDownCallback", 41, {L"MouseDownCallback", L"result"}},
        {L"mekProcessSubmitAndGetResponse", 42, {L"result"}},
        {L"mekGetButtonUpCount", 43, {L"result"}},
        {L"setDisplayEventsCallback", 44, {L"EventCallback", L"result"}},
        {L"mekStatusToString", 45, {L"mekStatus", L"result"}},
        {L"getPlatformInfo", 46, {L"result"}},
        {L"isUpdaterPromptRequired", 47, {L"result"}},
        {L"tavStopInstance", 49, {L"instanceID", L"result"}},
        {L"getInstanceID", 50, {L"appID", L"result"}},
    };
    return table;
}

// Creates a fresh control for each test and holds it through IDispatch, so that the tests take the
// late-bound route script uses. IdsOf covers the name lookup and Call the invocation.
class ControlDispatch : public ComApartment {
protected:
    // The base fixture goes first, so the apartment is ready before the control is created in it.
    void SetUp() override {
        ComApartment::SetUp();
        ASSERT_HRESULT_SUCCEEDED(CzorPlugin::CreateInstance(nullptr, IID_IDispatch, &control_));
        ASSERT_TRUE(control_);
    }
    // The control has to be let go here: fixture members are destroyed only after TearDown
    // returns, so leaving it to the ComPtr would release the control after the apartment's own
    // teardown.
    void TearDown() override {
        control_.Reset();
        ComApartment::TearDown();
    }

    // The first name is the method, the rest are its parameters. The ids start at 12345, so an
    // entry the control fails to write stands out from both a real identifier and DISPID_UNKNOWN.
    // The const_cast is there because GetIDsOfNames takes non-const strings.
    HRESULT IdsOf(std::vector<const wchar_t*> names, std::vector<DISPID>& ids) {
        ids.assign(names.size(), 12345);
        return control_->GetIDsOfNames(IID_NULL, const_cast<LPOLESTR*>(names.data()), static_cast<UINT>(names.size()),
                                       LOCALE_USER_DEFAULT, ids.data());
    }

    // Arguments in script order; automation takes them last to first.
    HRESULT Call(DISPID id, std::vector<VARIANT> arguments, UniqueVariant& result,
                 WORD flags = DISPATCH_METHOD | DISPATCH_PROPERTYGET) {
        // Turns script order into the order of DISPPARAMS: for arguments {a, b}, rgvarg[0] is b.
        // The variants are copied bit by bit without new references or strings, so the caller's
        // objects must stay alive until Invoke returns.
        std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
        DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()),
                             0};
        // Invoke may report the index of an offending argument here. The tests judge by the
        // HRESULT alone, so the value is dropped.
        UINT argument_error = 0;
        return control_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result.get(), nullptr,
                                &argument_error);
    }

    // Outlives the control, whose callback slots may still hold it at teardown.
    FakeFunction function_;
    FakeFunction other_function_;
    // Declared after the fake functions because members are destroyed in reverse order: even
    // without the reset in TearDown, the control would go before the functions its slots may point
    // to.
    ComPtr<IDispatch> control_;
};

VARIANT Long(LONG value) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = value;
    return v;
}

VARIANT Null() {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_NULL;
    return v;
}

// Borrows the pointer without AddRef, so the variant must not be cleared with VariantClear. The
// reference counts checked in the callback slot test rely on this helper adding none.
VARIANT Dispatch(IDispatch* object) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_DISPATCH;
    v.pdispVal = object;
    return v;
}

// Texts for arguments; they live as long as the test.
class Texts {
public:
    // The variant only borrows the string; this object frees it. Clearing the variant would free
    // it twice, and using it after the Texts object is gone would read freed memory.
    VARIANT operator()(const wchar_t* text) {
        owned_.emplace_back(SysAllocString(text));
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = owned_.back().get();
        return v;
    }

private:
    std::vector<UniqueBstr> owned_;
};

// GetIDsOfNames answers the member's identifier first and then each parameter's zero-based
// position. For tavSendData the expected list is 3, 0, 1, 2, 3, 4, where the final 4 belongs to
// the [out, retval] parameter, which is named and numbered like the others.
TEST_F(ControlDispatch, EveryMethodHasItsIdentifierAndParameterNames) {
    for (const MethodName& method : MethodTable()) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(method.name)));
        std::vector<const wchar_t*> names{method.name};
        names.insert(names.end(), method.parameters.begin(), method.parameters.end());
        std::vector<DISPID> expected{method.id};
        for (DISPID position = 0; position < static_cast<DISPID>(method.parameters.size()); ++position)
            expected.push_back(position);
        std::vector<DISPID> ids;
        EXPECT_EQ(IdsOf(names, ids), S_OK);
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(ControlDispatch, NamesMatchWithoutRegardToCase) {
    for (const wchar_t* name : {L"getVersion", L"GETVERSION", L"getversion", L"GetVersion"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::vector<DISPID> ids;
        ASSERT_EQ(IdsOf({name}, ids), S_OK);
        EXPECT_EQ(ids[0], 23);
    }
}

// The name of every function the type information describes.
std::vector<std::wstring> FunctionNames(ITypeInfo* info) {
    std::vector<std::wstring> names;
    TYPEATTR* attributes = nullptr;
    // A failure gives an empty list, which the caller's size check turns into a test failure.
    if (FAILED(info->GetTypeAttr(&attributes))) return names;
    // Copied out first, since the attribute block may not be read after ReleaseTypeAttr.
    const WORD count = attributes->cFuncs;
    info->ReleaseTypeAttr(attributes);
    for (UINT i = 0; i < count; ++i) {
        FUNCDESC* description = nullptr;
        if (FAILED(info->GetFuncDesc(i, &description))) continue;
        UniqueBstr name;
        if (SUCCEEDED(info->GetDocumentation(description->memid, name.put(), nullptr, nullptr, nullptr)) && name)
            names.emplace_back(name.get(), SysStringLen(name.get()));
        // Released only after memid has been used; the type information owns the description's
        // memory until this call.
        info->ReleaseFuncDesc(description);
    }
    return names;
}

// Rewrites the letters by the mode in how: 0 all upper, 1 all lower, 2 upper at even positions, 3
// each letter's case swapped. From getVersion they give GETVERSION, getversion, GeTvErSiOn and
// GETvERSION.
std::wstring Recased(std::wstring name, int how) {
    for (size_t i = 0; i < name.size(); ++i) {
        wchar_t& c = name[i];
        const bool upper = how == 0 || (how == 2 && i % 2 == 0) || (how == 3 && iswlower(c));
        c = upper ? towupper(c) : towlower(c);
    }
    return name;
}

// One lookup's full outcome. Comparing the identifier along with the HRESULT means that failed
// lookups must also leave the same value behind.
struct Lookup {
    HRESULT hr;
    DISPID id;
    bool operator==(const Lookup& other) const { return hr == other.hr && id == other.id; }
};

// Lets a failed comparison print readable values. The switch back to decimal keeps the identifier,
// and whatever is printed to the stream next, out of hexadecimal.
std::ostream& operator<<(std::ostream& out, const Lookup& lookup) {
    return out << "0x" << std::hex << static_cast<unsigned long>(lookup.hr) << std::dec << " id " << lookup.id;
}

// Uses the type information's own GetIDsOfNames as the reference and demands the same answer from
// the control for every probe, so the expected results need not be written down, not even for odd
// characters.
TEST_F(ControlDispatch, NameLookupAnswersAsThePlatformsOwn) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(control_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    const std::vector<std::wstring> members = FunctionNames(info.Get());
    // Guards against a short or empty list, which would let the loops below pass while probing
    // hardly anything. It may be longer than the table, hence no equality.
    ASSERT_GE(members.size(), MethodTable().size());
    // Near misses and edge cases: the empty name, members of the base COM interfaces, characters
    // that case or width folding might equate with ASCII letters, and an overlong name. The entry
    // with an embedded zero is passed as a C string, so both lookups see just "getVersion".
    std::vector<std::wstring> probes = {L"",
                                        L"noSuchMethod",
                                        L"QueryInterface",
                                        L"invoke",
                                        L"GETIDSOFNAMES",
                                        L"getVers\u0130on",
                                        L"\uFF47etVersion",
                                        L"getVersion\u00A0",
                                        L"get_Version",
                                        std::wstring(L"getVersion\0x", 12),
                                        std::wstring(200, L'a')};
    for (const std::wstring& member : members) {
        for (int how = 0; how < 4; ++how) probes.push_back(Recased(member, how));
        // Besides the exact name, each member is tried with a trailing space, a leading space, an
        // extra letter and its first letter missing, to catch a lookup that trims or matches only
        // part of a name.
        probes.insert(probes.end(), {member, member + L" ", L" " + member, member + L"x", member.substr(1)});
    }
    for (const std::wstring& probe : probes) {
        SCOPED_TRACE(testing::PrintToString(probe));
        LPOLESTR names[] = {const_cast<LPOLESTR>(probe.c_str())};
        // Both sides start from the same values, so an identifier that neither lookup writes
        // compares equal, while one written by a single side shows up as a difference.
        Lookup platform{E_FAIL, 12345}, control{E_FAIL, 12345};
        platform.hr = info->GetIDsOfNames(names, 1, &platform.id);
        control.hr = control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &control.id);
        EXPECT_EQ(control, platform);
    }
}

// Script looks a method's name up before every call: the control finds it
// without the platform's search through every member, whichever member it is.
TEST_F(ControlDispatch, NameLookupIsFasterThanThePlatformsSearch) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(control_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"getInstanceID")};
    // Times three rounds of 2000 lookups and keeps the shortest, in seconds per round.
    // Interruptions by other work only lengthen a round, so the minimum is the steadiest figure.
    auto quickest = [&](auto&& lookup) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            QueryPerformanceCounter(&start);
            for (int i = 0; i < 2000; ++i) lookup();
            QueryPerformanceCounter(&end);
            best = std::min(best, static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
        }
        return best;
    };
    DISPID id = 0;
    const double platform = quickest([&] { info->GetIDsOfNames(names, 1, &id); });
    const double control = quickest([&] { control_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); });
    EXPECT_EQ(id, 50);
    // A ratio rather than a fixed limit, so the machine's speed largely cancels out: if the
    // platform needs 0.03 s for a round, the control must stay below 0.01 s.
    EXPECT_LT(control, platform / 3) << "control " << control << " s, platform " << platform << " s";
}

TEST_F(ControlDispatch, UnknownNameIsRefused) {
    for (const wchar_t* name : {L"noSuchMethod", L"tavinitx", L""}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
        std::vector<DISPID> ids;
        EXPECT_EQ(IdsOf({name}, ids), DISP_E_UNKNOWNNAME);
        // IdsOf filled the entry with 12345, so finding DISPID_UNKNOWN proves that the control
        // wrote it on failure.
        EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    }
}

// Covers the four gaps in the numbering, the value 0 that automation reserves for a default
// member, and 51, one past the last method.
TEST_F(ControlDispatch, UnassignedIdentifiersAreNotFound) {
    for (DISPID id : {8, 11, 33, 48, 0, 51}) {
        SCOPED_TRACE(id);
        UniqueVariant result;
        EXPECT_EQ(Call(id, {}, result), DISP_E_MEMBERNOTFOUND);
    }
}

// The string from a direct call through the custom interface is the reference for the late-bound
// one, so no version text is fixed here. Both flag combinations must work, because callers may ask
// for a method alone or for a method or property together.
TEST_F(ControlDispatch, GetVersionAnswersAString) {
    ComPtr<IzorPlugin> plugin;
    ASSERT_HRESULT_SUCCEEDED(control_.As(&plugin));
    UniqueBstr direct;
    ASSERT_EQ(plugin->getVersion(direct.put()), S_OK);
    ASSERT_NE(direct.get(), nullptr);
    EXPECT_GT(SysStringLen(direct.get()), 0u);
    for (WORD flags : {WORD(DISPATCH_METHOD | DISPATCH_PROPERTYGET), WORD(DISPATCH_METHOD)}) {
        SCOPED_TRACE(flags);
        UniqueVariant version;
        ASSERT_EQ(Call(23, {}, version, flags), S_OK);
        ASSERT_EQ(version->vt, VT_BSTR);
        EXPECT_EQ(TextOf(*version.get()), std::wstring(direct.get()));
    }
}

TEST_F(ControlDispatch, TypeInformationIsTheInterfacesOwn) {
    UINT count = 0;
    ASSERT_EQ(control_->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    // Each hand-out carries its own reference: letting one go leaves the next usable.
    for (int round = 0; round < 2; ++round) {
        ComPtr<ITypeInfo> info;
        ASSERT_EQ(control_->GetTypeInfo(0, LOCALE_USER_DEFAULT, &info), S_OK);
        TYPEATTR* attributes = nullptr;
        ASSERT_HRESULT_SUCCEEDED(info->GetTypeAttr(&attributes));
        EXPECT_TRUE(IsEqualGUID(attributes->guid, IID_IzorPlugin));
        info->ReleaseTypeAttr(attributes);
    }
    // A non-null marker, so that the null found afterwards must have been written by the failing
    // call. It is a raw pointer because a ComPtr would try to release the bogus address.
    ITypeInfo* other = reinterpret_cast<ITypeInfo*>(1);
    EXPECT_EQ(control_->GetTypeInfo(1, LOCALE_USER_DEFAULT, &other), DISP_E_BADINDEX);
    EXPECT_EQ(other, nullptr);
}

// The riid argument of Invoke is reserved and must be IID_NULL. Identifier 23 is valid and needs
// no arguments, which leaves the interface identifier as the only reason for the refusal.
TEST_F(ControlDispatch, InvokeForAnotherInterfaceIsRefused) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    UniqueVariant result;
    EXPECT_EQ(control_->Invoke(23, IID_IDispatch, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &none, result.get(), nullptr,
                               nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

// A refused argument is not a dispatch error: the call returns S_OK and the answer is
// VARIANT_FALSE. Having the type VT_DISPATCH is not enough either, as the null pointer case shows.
TEST_F(ControlDispatch, CallbackSettersTakeOnlyScriptObjects) {
    Texts text;
    const struct {
        const char* name;
        VARIANT argument;
        VARIANT_BOOL expected;
    } arguments[] = {
        {"number", Long(5), VARIANT_FALSE},
        {"string", text(L"function(){}"), VARIANT_FALSE},
        {"null", Null(), VARIANT_FALSE},
        {"null dispatch", Dispatch(nullptr), VARIANT_FALSE},
        {"script function", Dispatch(&function_), VARIANT_TRUE},
    };
    for (DISPID setter : {40, 41, 44}) {
        for (const auto& c : arguments) {
            SCOPED_TRACE(testing::Message() << "id " << setter << ", " << c.name);
            UniqueVariant answer;
            ASSERT_EQ(Call(setter, {c.argument}, answer), S_OK);
            ASSERT_EQ(answer->vt, VT_BOOL);
            EXPECT_EQ(answer->boolVal, c.expected);
        }
    }
}

// Follows the counts through one slot. A function starts at 1; storing it makes 2, and replacing
// it brings it back to 1 while the new one rises to 2.
TEST_F(ControlDispatch, CallbackSlotKeepsOneFunctionAndReleasesTheOneItReplaces) {
    FakeFunction& first = function_;
    FakeFunction& second = other_function_;
    UniqueVariant answer;
    ASSERT_EQ(Call(41, {Dispatch(&first)}, answer), S_OK);
    EXPECT_EQ(first.references(), 2);
    ASSERT_EQ(Call(41, {Dispatch(&second)}, answer), S_OK);
    EXPECT_EQ(first.references(), 1);
    EXPECT_EQ(second.references(), 2);
    // A refused value leaves the slot as it was: the answer is false, and the second function is
    // still held with a count of 2.
    ASSERT_EQ(Call(41, {Long(3)}, answer), S_OK);
    EXPECT_EQ(answer->boolVal, VARIANT_FALSE);
    EXPECT_EQ(second.references(), 2);
    // Drops the last reference to the control, whose destruction must empty the slot; the count
    // returning to 1 shows that nothing leaked.
    control_.Reset();
    EXPECT_EQ(second.references(), 1);
}

struct ExpectedInt {
    const wchar_t* name;
    LONG value;
};

// Methods that need no library answer the same wherever the test runs; each
// is reached through its own identifier.
TEST_F(ControlDispatch, ResultMethodsAnswerThroughTheirIdentifiers) {
    Texts text;
    const struct {
        const char* name;
        DISPID id;
        std::vector<VARIANT> arguments;
        std::vector<ExpectedInt> properties;
    } cases[] = {
        {"getInstanceID of an application never started",
         50,
         {text(L"demo")},
         {{L"pluginRetCode", 0}, {L"fnRetCode", 0}, {L"instanceID", 0}}},
        {"tavDeInit without tavInit", 5, {}, {{L"pluginRetCode", 0}, {L"fnRetCode", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant result;
        ASSERT_EQ(Call(c.id, c.arguments, result), S_OK);
        ASSERT_EQ(result->vt, VT_DISPATCH);
        for (const ExpectedInt& property : c.properties) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(property.name)));
            EXPECT_EQ(IntProperty(result->pdispVal, property.name), property.value);
        }
    }
    // For identifier 47 only the type of promptRequired is checked, not whether it is true or
    // false.
    UniqueVariant prompt;
    ASSERT_EQ(Call(47, {}, prompt), S_OK);
    ASSERT_EQ(prompt->vt, VT_DISPATCH);
    UniqueVariant required;
    ASSERT_HRESULT_SUCCEEDED(ReadProperty(prompt->pdispVal, L"promptRequired", required));
    EXPECT_EQ(required->vt, VT_BOOL);
}

// The platform's type-information dispatch coerces arguments to the types the
// control declares, or refuses the call before the method runs.
TEST_F(ControlDispatch, ArgumentsAreCoercedToTheDeclaredTypes) {
    Texts text;
    // The [out, retval] parameter is not counted among the arguments: tavGetCapabilities takes
    // three and gets two here, and getInstanceID takes one and gets none or two. For the accepted
    // rows, the text "12" arrives as an integer and the number 12 as a string.
    const struct {
        const char* name;
        DISPID id;
        std::vector<VARIANT> arguments;
        HRESULT expected;
    } cases[] = {
        {"number text for tavStopInstance's integer", 49, {text(L"12")}, S_OK},
        {"number for getInstanceID's string", 50, {Long(12)}, S_OK},
        {"text that is no number for an integer", 49, {text(L"notanumber")}, DISP_E_TYPEMISMATCH},
        {"tavGetCapabilities missing its last argument", 13, {text(L""), Long(0)}, DISP_E_BADPARAMCOUNT},
        {"getInstanceID without arguments", 50, {}, DISP_E_BADPARAMCOUNT},
        {"getInstanceID with one argument too many", 50, {text(L"demo"), Long(0)}, DISP_E_BADPARAMCOUNT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant result;
        EXPECT_EQ(Call(c.id, c.arguments, result), c.expected);
        // An accepted call must have reached the method, which shows in an object carrying
        // pluginRetCode. Its value is left open, since the subject here is the coercion and not
        // the method's outcome.
        if (c.expected == S_OK) {
            ASSERT_EQ(result->vt, VT_DISPATCH);
            UniqueVariant code;
            EXPECT_HRESULT_SUCCEEDED(ReadProperty(result->pdispVal, L"pluginRetCode", code));
        }
    }
}

}  // namespace
