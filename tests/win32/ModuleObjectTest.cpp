// The module object itself, as a program linking the module code sees it.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "framework/ModuleLock.h"
#include "module/ActiveXModule.h"
#include "module/RegistryScript.h"
#include "support/Apartment.h"
#include "zorActiveX_h.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorActiveXModule;
using OrvexWebAPI::IRegistrar;

namespace {

// Records the replacements it is given; runs no script.
class RecordingRegistrar final : public IRegistrar {
public:
    // Clears the out pointer before refusing, as COM asks of a failed QueryInterface, so a caller
    // never sees a stale pointer.
    STDMETHODIMP QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The counts are constants because the registrar lives on the test's stack: scope ends its
    // life, and Release never reaches zero or deletes anything.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    // Copies both strings, so the record stays valid after the caller's pointers are gone. Order
    // and duplicates are kept, which lets a test notice a key that was added twice.
    STDMETHODIMP AddReplacement(LPCOLESTR key, LPCOLESTR item) override {
        replacements.emplace_back(key, item);
        return S_OK;
    }
    // This and the methods below answer with a failure code, so module code that called one of
    // them and passed its result on could not return S_OK.
    STDMETHODIMP ClearReplacements() override { return E_NOTIMPL; }
    STDMETHODIMP ResourceRegisterSz(LPCOLESTR, LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP ResourceUnregisterSz(LPCOLESTR, LPCOLESTR, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP FileRegister(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP FileUnregister(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP StringRegister(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP StringUnregister(LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP ResourceRegister(LPCOLESTR, UINT, LPCOLESTR) override { return E_NOTIMPL; }
    STDMETHODIMP ResourceUnregister(LPCOLESTR, UINT, LPCOLESTR) override { return E_NOTIMPL; }

    std::vector<std::pair<std::wstring, std::wstring>> replacements;
};

using ModuleObjectTest = ZorTest::ComApartment;

TEST_F(ModuleObjectTest, StartsWithoutFailureAndWithItsIdentifiers) {
    CzorActiveXModule module;
    EXPECT_FALSE(module.InitializationFailed());
    EXPECT_EQ(module.LibraryId(), LIBID_zorActiveXLib);
    // Written out by hand rather than taken from a header, so a changed identifier fails here. The
    // replacement test further down expects the same value as text.
    const GUID appId = {0xFBA527FF, 0xB12A, 0x4641, {0xA5, 0xE8, 0xF0, 0x3E, 0x0A, 0x83, 0xB8, 0x4E}};
    EXPECT_EQ(module.ApplicationId(), appId);
    EXPECT_FALSE(module.PerUserRegistration());
}

TEST_F(ModuleObjectTest, LockCountIsTheOneCountLiveObjectsUse) {
    CzorActiveXModule module;
    // The counts are compared with this starting value instead of zero, because locks held
    // elsewhere in the process would show up in it.
    const LONG start = module.GetLockCount();
    EXPECT_EQ(module.Lock(), start + 1);
    // The free function has to move the same counter as the method: Lock gives start + 1,
    // LockModule start + 2, and the two unlocks go back down through start + 1 to start.
    EXPECT_EQ(OrvexWebAPI::LockModule(), start + 2);
    EXPECT_EQ(module.GetLockCount(), start + 2);
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(OrvexWebAPI::UnlockModule(), start + 1);
    EXPECT_EQ(module.Unlock(), start);
    // With the test's own locks gone, only locks that were there at the start can still keep the
    // module loaded.
    EXPECT_EQ(module.CanUnloadNow(), start > 0 ? S_FALSE : S_OK);
}

// However many outside references there are, the class object holds one lock.
TEST_F(ModuleObjectTest, ClassObjectHoldsExactlyOneLockWhileReferenced) {
    CzorActiveXModule module;
    const LONG start = module.GetLockCount();
    ComPtr<IClassFactory> first;
    ComPtr<IClassFactory> second;
    ASSERT_EQ(module.GetClassObject(CLSID_zorPlugin, IID_IClassFactory, &first), S_OK);
    EXPECT_EQ(module.GetLockCount(), start + 1);
    // The second request must give the same object and add no lock, since the lock depends on the
    // object being referenced at all and not on how often.
    ASSERT_EQ(module.GetClassObject(CLSID_zorPlugin, IID_IClassFactory, &second), S_OK);
    EXPECT_EQ(first.Get(), second.Get());
    ComPtr<IClassFactory> third = second;
    EXPECT_EQ(module.GetLockCount(), start + 1);
    // Two of the three references go, but third still holds the object, so the count stays at
    // start + 1 until the last Reset.
    first.Reset();
    second.Reset();
    EXPECT_EQ(module.GetLockCount(), start + 1);
    third.Reset();
    EXPECT_EQ(module.GetLockCount(), start);
}

TEST_F(ModuleObjectTest, GlobalInterfaceTableIsMadeOnceAndHandedOutWithItsOwnReference) {
    CzorActiveXModule module;
    EXPECT_EQ(module.GetGITPtr(nullptr), E_POINTER);
    ComPtr<IGlobalInterfaceTable> first;
    ASSERT_EQ(module.GetGITPtr(&first), S_OK);
    // Kept as a bare address for comparison only and never dereferenced, because the reference
    // behind it is released on the next line.
    IGlobalInterfaceTable* const kept = first.Get();
    first.Reset();
    ComPtr<IGlobalInterfaceTable> second;
    ASSERT_EQ(module.GetGITPtr(&second), S_OK);
    EXPECT_EQ(second.Get(), kept);

    ComPtr<IGlobalInterfaceTable> handedOut;
    ASSERT_EQ(module.GetGITPtr(&handedOut), S_OK);
    DWORD cookie = 0;
    // The table is used as an ordinary object to register. The cookie comes from one pointer and
    // is revoked through the other, which works only if both reach the same live table.
    ASSERT_EQ(handedOut->RegisterInterfaceInGlobal(handedOut.Get(), IID_IUnknown, &cookie), S_OK);
    EXPECT_EQ(second->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST_F(ModuleObjectTest, CommonReplacementsNameTheApplicationIdentifier) {
    CzorActiveXModule module;
    EXPECT_EQ(module.AddCommonRGSReplacements(nullptr), E_POINTER);
    RecordingRegistrar registrar;
    ASSERT_EQ(module.AddCommonRGSReplacements(&registrar), S_OK);
    // Comparing whole vectors checks the number of replacements as well: exactly one pair, with
    // the identifier in braces and upper case.
    const std::vector<std::pair<std::wstring, std::wstring>> expected = {
        {L"APPID", L"{FBA527FF-B12A-4641-A5E8-F03E0A83B84E}"}};
    EXPECT_EQ(registrar.replacements, expected);
}

TEST(RegistryScriptTest, QuotesInReplacementsAreDoubled) {
    // Only the single quote changes, and each one is doubled on its own: two quotes become four.
    // Backslashes and the empty text come back as they were.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Z:\\build\\zorActiveX.dll", L"Z:\\build\\zorActiveX.dll"},
        {L"C:\\it's\\zorActiveX.dll", L"C:\\it''s\\zorActiveX.dll"},
        {L"''", L"''''"},
        {L"", L""},
    };
    for (const auto& [text, quoted] : cases) EXPECT_EQ(OrvexWebAPI::QuoteForScript(text), quoted);
}

}  // namespace
