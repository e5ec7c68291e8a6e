// The class object and the unload test of the built DLL, loaded into this
// process as the platform loads it.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include "ModuleTestSupport.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "support/Apartment.h"
#include "support/DispatchProperty.h"
#include "support/LongPathCopy.h"
#include "support/OuterObject.h"
#include "zorActiveX_h.h"

using namespace ModuleTests;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueVariant;

namespace {

using GetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT(WINAPI*)();

// Loads the DLL inside a COM apartment and calls its two exports directly, without the registry.
// Teardown goes the other way round, the module first and then the apartment. Tests keep their
// interface pointers in locals, which are gone by then; a pointer kept longer would call into
// unmapped code.
class ModuleExportsTest : public ZorTest::ComApartment {
protected:
    void SetUp() override {
        ComApartment::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure()) return;
        module_.reset(LoadLibraryW(ComponentDll().c_str()));
        ASSERT_TRUE(module_);
        getClassObject_ = OrvexWebAPI::ExportedFunction<GetClassObjectFunction>(module_.get(), "DllGetClassObject");
        canUnloadNow_ = OrvexWebAPI::ExportedFunction<CanUnloadNowFunction>(module_.get(), "DllCanUnloadNow");
        ASSERT_NE(getClassObject_, nullptr);
        ASSERT_NE(canUnloadNow_, nullptr);
    }
    void TearDown() override {
        module_.reset();
        ComApartment::TearDown();
    }

    // Asks the DLL afresh on each call and gives the caller a reference of its own. On failure the
    // pointer is null and the test merely marked as failed, which is why callers that keep it
    // assert it first.
    ComPtr<IClassFactory> Factory() {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject_(CLSID_zorPlugin, IID_IClassFactory, &factory), S_OK);
        return factory;
    }

    OrvexWebAPI::UniqueModule module_;
    GetClassObjectFunction getClassObject_ = nullptr;
    CanUnloadNowFunction canUnloadNow_ = nullptr;
};

TEST_F(ModuleExportsTest, MissingOutPointerIsRefused) {
    EXPECT_EQ(getClassObject_(CLSID_zorPlugin, IID_IClassFactory, nullptr), E_POINTER);
}

TEST_F(ModuleExportsTest, RefusalsClearTheOutPointer) {
    struct Case {
        const CLSID* clsid;
        const IID* iid;
        HRESULT expected;
    };
    // The first two cases pass GUIDs that exist but name an interface and a library, not the
    // class. The third names the right class and asks for an interface its factory lacks.
    const Case cases[] = {
        {&IID_IzorPlugin, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {&LIBID_zorActiveXLib, &IID_IUnknown, CLASS_E_CLASSNOTAVAILABLE},
        {&CLSID_zorPlugin, &IID_IDispatch, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        void* object = this;
        EXPECT_EQ(getClassObject_(*c.clsid, *c.iid, &object), c.expected);
        EXPECT_EQ(object, nullptr);
    }
    // Refused requests must not leave a lock behind.
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleExportsTest, ClassObjectIsMadeOnceAndKept) {
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IUnknown, &first), S_OK);
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IClassFactory, &second), S_OK);
    // The two requests name different interfaces, so equal pointers mean one object that answers
    // both at the same address.
    EXPECT_EQ(first.Get(), second.Get());
    // Just an address to compare with later, not a reference; it is not called through.
    IUnknown* const cached = first.Get();
    first.Reset();
    second.Reset();
    // The cached object outlives every outside reference without locking the module.
    EXPECT_EQ(canUnloadNow_(), S_OK);
    ComPtr<IUnknown> again;
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again.Get(), cached);
}

// Walks through the reasons for staying loaded one at a time: an outside reference to the factory,
// then a control alone, then a server lock alone. After each of the last two the module must be
// free to go again.
TEST_F(ModuleExportsTest, UnloadFollowsClassObjectControlsAndServerLocks) {
    EXPECT_EQ(canUnloadNow_(), S_OK);
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);

    ComPtr<IzorPlugin> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IzorPlugin, &control), S_OK);
    // With the factory let go, the S_FALSE below can come from the control alone.
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    OrvexWebAPI::UniqueBstr version;
    ASSERT_EQ(control->getVersion(version.put()), S_OK);
    EXPECT_STREQ(version.get(), L"5.0.5");
    control.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);

    // The temporary factory is released at the end of the statement, so the lock is what keeps the
    // module loaded. The unlock goes through another call to Factory, which works because the lock
    // belongs to the module and not to a reference.
    Factory()->LockServer(TRUE);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    Factory()->LockServer(FALSE);
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

// Script may keep a result after the page let go of the control; the module
// must stay loaded while it does, or the next read of it runs unmapped code.
TEST_F(ModuleExportsTest, AResultObjectKeepsTheModuleLoaded) {
    ComPtr<IDispatch> result;
    {
        ComPtr<IzorPlugin> control;
        ASSERT_EQ(Factory()->CreateInstance(nullptr, IID_IzorPlugin, &control), S_OK);
        UniqueVariant answer;
        ASSERT_EQ(control->tavGetVersion(answer.get()), S_OK);
        ASSERT_EQ(answer->vt, VT_DISPATCH);
        // Takes a reference of its own, so the result outlives both the VARIANT and the control
        // when the block ends.
        result = answer->pdispVal;
    }
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    UniqueVariant code;
    // Runs the result object's code after its control is gone, which must still work.
    EXPECT_EQ(ZorTest::ReadProperty(result.Get(), L"pluginRetCode", code), S_OK);
    result.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleExportsTest, CreationRefusesBadArguments) {
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IzorPlugin, nullptr), E_POINTER);
    ZorTest::OuterObject outer;
    void* object = this;
    // An outer object may only ask for the inner IUnknown.
    EXPECT_EQ(factory->CreateInstance(&outer, IID_IzorPlugin, &object), CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    // The factory's own reference would hold the module, so it goes first; S_OK then shows that
    // the refused creations left no lock.
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleExportsTest, AggregatedControlSharesTheOuterIdentityAndLocksTheModule) {
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    ZorTest::OuterObject outer;
    // Under aggregation the creator must ask for IUnknown. What comes back is the inner object's
    // own IUnknown, which the outer object keeps to control its lifetime.
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &outer.inner), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    {
        ComPtr<IzorPlugin> control;
        ASSERT_EQ(outer.inner->QueryInterface(IID_IzorPlugin, &control), S_OK);
        ComPtr<IUnknown> identity;
        // An interface of the inner control passes IUnknown queries to the outer object, so the
        // identity found here is the outer's and not that of outer.inner.
        ASSERT_EQ(control.As(&identity), S_OK);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
        OrvexWebAPI::UniqueBstr version;
        ASSERT_EQ(control->getVersion(version.put()), S_OK);
        EXPECT_STREQ(version.get(), L"5.0.5");
    }
    // Releases the inner object once the block above has dropped the interfaces obtained through
    // it; the control is then destroyed and its lock goes with it.
    outer.inner.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

// A copy installed deeper than MAX_PATH: the platform loads it from there and
// script reaches its methods by name, which needs the module's type library
// read from that path.
class LongInstallPathTest : public ZorTest::ComApartment {
protected:
    // As script calls a method whose result it uses.
    static HRESULT CallByName(IDispatch* object, const wchar_t* name, UniqueVariant& result) {
        DISPID id = DISPID_UNKNOWN;
        LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
        const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
        if (FAILED(hr)) return hr;
        DISPPARAMS none{};
        // Both flags are set because a script call that uses its result may mean a method or a
        // property read. The dispatch must accept the pair for a plain method.
        return object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                              result.get(), nullptr, nullptr);
    }
};

TEST_F(LongInstallPathTest, ControlOfTheCopyAnswersCallsByName) {
    // Asks for 260 + 40 = 300 characters. Declared before the module, the copy is destroyed after
    // it, so the DLL is unloaded before its file is let go.
    const ZorTest::LongPathCopy copy(ComponentDll(), MAX_PATH + 40);
    ASSERT_GT(copy.path().size(), static_cast<size_t>(MAX_PATH));
    OrvexWebAPI::UniqueModule module(LoadLibraryW(copy.path().c_str()));
    ASSERT_TRUE(module) << GetLastError();
    const auto getClassObject =
        OrvexWebAPI::ExportedFunction<GetClassObjectFunction>(module.get(), "DllGetClassObject");
    const auto canUnloadNow = OrvexWebAPI::ExportedFunction<CanUnloadNowFunction>(module.get(), "DllCanUnloadNow");
    ASSERT_NE(getClassObject, nullptr);
    ASSERT_NE(canUnloadNow, nullptr);
    {
        ComPtr<IClassFactory> factory;
        ASSERT_EQ(getClassObject(CLSID_zorPlugin, IID_PPV_ARGS(&factory)), S_OK);
        ComPtr<IDispatch> control;
        ASSERT_EQ(factory->CreateInstance(nullptr, IID_PPV_ARGS(&control)), S_OK);

        struct Case {
            const wchar_t* name;
            VARTYPE answer;
        };
        // The second spelling checks that names are matched without regard to case, as IDispatch
        // callers expect.
        const Case cases[] = {{L"getVersion", VT_BSTR}, {L"GETVERSION", VT_BSTR}, {L"tavGetVersion", VT_DISPATCH}};
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name);
            UniqueVariant result;
            ASSERT_EQ(CallByName(control.Get(), c.name, result), S_OK);
            ASSERT_EQ(result->vt, c.answer);
            if (c.answer == VT_BSTR) {
                EXPECT_EQ(ZorTest::TextOf(*result.get()), L"5.0.5");
            } else {
                UniqueVariant code;
                EXPECT_EQ(ZorTest::ReadProperty(result->pdispVal, L"pluginRetCode", code), S_OK);
            }
        }

        ComPtr<ITypeInfo> interfaceInfo;
        // Asks for the interface's type information, and below for the coclass's, so both
        // descriptions must be readable from the long path.
        EXPECT_EQ(control->GetTypeInfo(0, LOCALE_USER_DEFAULT, &interfaceInfo), S_OK);
        ComPtr<IProvideClassInfo> classInfo;
        ASSERT_EQ(control.As(&classInfo), S_OK);
        ComPtr<ITypeInfo> coclass;
        EXPECT_EQ(classInfo->GetClassInfo(&coclass), S_OK);
    }
    // The factory, the control and the type information went out of scope with the block, so
    // nothing should hold the module now.
    EXPECT_EQ(canUnloadNow(), S_OK);
}

}  // namespace
