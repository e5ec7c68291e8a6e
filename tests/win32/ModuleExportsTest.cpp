// The class object and the unload test of the built DLL, loaded into this
// process as the platform loads it.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include "ModuleTestSupport.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "support/Apartment.h"
#include "support/OuterObject.h"
#include "zorActiveX_h.h"

using namespace ModuleTests;
using Microsoft::WRL::ComPtr;

namespace {

using GetClassObjectFunction = HRESULT(WINAPI*)(REFCLSID, REFIID, void**);
using CanUnloadNowFunction = HRESULT(WINAPI*)();

class ModuleExportsTest : public ZorTest::ComApartment {
protected:
    void SetUp() override {
        ComApartment::SetUp();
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
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleExportsTest, ClassObjectIsMadeOnceAndKept) {
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IUnknown, &first), S_OK);
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IClassFactory, &second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    IUnknown* const cached = first.Get();
    first.Reset();
    second.Reset();
    // The cached object outlives every outside reference without locking the module.
    EXPECT_EQ(canUnloadNow_(), S_OK);
    ComPtr<IUnknown> again;
    ASSERT_EQ(getClassObject_(CLSID_zorPlugin, IID_IUnknown, &again), S_OK);
    EXPECT_EQ(again.Get(), cached);
}

TEST_F(ModuleExportsTest, UnloadFollowsClassObjectControlsAndServerLocks) {
    EXPECT_EQ(canUnloadNow_(), S_OK);
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);

    ComPtr<IzorPlugin> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IzorPlugin, &control), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    OrvexWebAPI::UniqueBstr version;
    ASSERT_EQ(control->getVersion(version.put()), S_OK);
    EXPECT_STREQ(version.get(), L"5.0.5");
    control.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);

    Factory()->LockServer(TRUE);
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    Factory()->LockServer(FALSE);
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
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(ModuleExportsTest, AggregatedControlSharesTheOuterIdentityAndLocksTheModule) {
    ComPtr<IClassFactory> factory = Factory();
    ASSERT_TRUE(factory);
    ZorTest::OuterObject outer;
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, &outer.inner), S_OK);
    factory.Reset();
    EXPECT_EQ(canUnloadNow_(), S_FALSE);
    {
        ComPtr<IzorPlugin> control;
        ASSERT_EQ(outer.inner->QueryInterface(IID_IzorPlugin, &control), S_OK);
        ComPtr<IUnknown> identity;
        ASSERT_EQ(control.As(&identity), S_OK);
        EXPECT_EQ(identity.Get(), static_cast<IUnknown*>(&outer));
        OrvexWebAPI::UniqueBstr version;
        ASSERT_EQ(control->getVersion(version.put()), S_OK);
        EXPECT_STREQ(version.get(), L"5.0.5");
    }
    outer.inner.Reset();
    EXPECT_EQ(canUnloadNow_(), S_OK);
}

}  // namespace
