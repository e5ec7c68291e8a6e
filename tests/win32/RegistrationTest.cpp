// Self-registration of the built DLL, driven through the prefix's regsvr32
// (and a runner for the entry points regsvr32 does not call), and the
// standard registration run inside this program, checked in the real
// registry. Every test starts and ends with none of the component's keys
// present.
#include <windows.h>
#include <olectl.h>
#include <wrl/client.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ModuleTestSupport.h"
#include "framework/Owners.h"
#include "module/ActiveXModule.h"
#include "module/Registrar.h"
#include "module/StandardRegistration.h"
#include "module/UserClassesOverride.h"
#include "support/LongPathCopy.h"
#include "zorActiveX_h.h"

using namespace ModuleTests;
using Microsoft::WRL::ComPtr;

namespace {

const std::wstring kContentType = L"application/x-vnd-orvex-webapi-zor-5.0.5";
const std::wstring kClasses = L"Software\\Classes\\";
const std::wstring kContentTypeKey = L"MIME\\Database\\Content Type\\" + kContentType;
const std::wstring kExtKeys = L"Software\\Microsoft\\Windows\\CurrentVersion\\Ext\\";

std::wstring ClassId() { return GuidText(CLSID_zorPlugin); }
std::wstring ClassKey() { return kClasses + L"CLSID\\" + ClassId(); }
std::wstring TypeLibKey() { return kClasses + L"TypeLib\\" + GuidText(LIBID_zorActiveXLib); }
std::wstring PreApprovedKey() { return kExtKeys + L"PreApproved\\" + ClassId(); }
std::wstring StatsKey() { return kExtKeys + L"Stats\\" + ClassId(); }
std::wstring AllowedDomainsKey() { return StatsKey() + L"\\iexplore\\AllowedDomains\\*"; }

void ClearRegistrations() {
    for (HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
        DeleteTree(root, ClassKey());
        DeleteTree(root, TypeLibKey());
        DeleteTree(root, kClasses + L"Interface\\" + GuidText(IID_IzorPlugin));
        DeleteTree(root, kClasses + kContentTypeKey);
        DeleteTree(root, PreApprovedKey());
        DeleteTree(root, StatsKey());
    }
}

std::optional<DWORD> Regsvr32(const std::wstring& switches, const std::wstring& dll = ComponentDll()) {
    return RunProcess(L"regsvr32.exe " + switches + L" " + Quoted(dll));
}

std::optional<DWORD> RunEntry(const std::wstring& entry, bool withCom = true) {
    return RunProcess(Quoted(RunnerExe()) + (withCom ? L" " : L" --no-com ") + Quoted(ComponentDll()) + L" " + entry);
}

struct ExpectedValue {
    std::wstring subkey;  // below the class key
    const wchar_t* name;  // nullptr: the default value
    std::wstring value;
};

std::vector<ExpectedValue> ExpectedClassValues(const std::wstring& dll) {
    return {
        {L"", nullptr, L"zorPlugin Class"},
        {L"\\InprocServer32", nullptr, dll},
        {L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {L"\\ToolboxBitmap32", nullptr, dll + L", 106"},
        {L"\\MiscStatus", nullptr, L"0"},
        {L"\\MiscStatus\\1", nullptr, L"131473"},
        {L"\\TypeLib", nullptr, GuidText(LIBID_zorActiveXLib)},
        {L"\\Version", nullptr, L"1.0"},
    };
}

void ExpectClassRegistered(HKEY root, const std::wstring& dll = ComponentDll()) {
    for (const ExpectedValue& expected : ExpectedClassValues(dll)) {
        SCOPED_TRACE(expected.subkey + L" " + (expected.name ? expected.name : L"(default)"));
        const auto value = StringValue(root, ClassKey() + expected.subkey, expected.name);
        ASSERT_TRUE(value.has_value());
        EXPECT_TRUE(SamePath(*value, expected.value)) << std::string(value->begin(), value->end());
    }
    const std::set<std::wstring> subkeys = {L"Control",         L"InprocServer32", L"MiscStatus", L"Programmable",
                                            L"ToolboxBitmap32", L"TypeLib",        L"Version"};
    EXPECT_EQ(SubkeyNames(root, ClassKey()), subkeys);
}

void ExpectTypeLibRegistered(HKEY root, const std::wstring& dll = ComponentDll()) {
    EXPECT_EQ(SubkeyNames(root, TypeLibKey()), std::set<std::wstring>{L"1.0"});
    const auto path = StringValue(root, TypeLibKey() + L"\\1.0\\0\\win32", nullptr);
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(SamePath(*path, dll));
}

// The "CLSID" value as 8-bit text, with the size it was stored with.
void ExpectContentType(HKEY root, const std::wstring& path) {
    OrvexWebAPI::UniqueHKey key;
    ASSERT_EQ(RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.put()), ERROR_SUCCESS);
    char text[64] = {};
    DWORD size = sizeof(text);
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExA(key.get(), "CLSID", nullptr, &type, reinterpret_cast<BYTE*>(text), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(size, 39u);  // 38 characters and the terminating NUL
    const std::wstring classId = ClassId();
    EXPECT_EQ(std::string(text), std::string(classId.begin(), classId.end()));
}

void ExpectBrowserKeys(HKEY root) {
    EXPECT_TRUE(KeyExists(root, PreApprovedKey()));
    EXPECT_TRUE(KeyExists(root, AllowedDomainsKey()));
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override { ClearRegistrations(); }
    void TearDown() override { ClearRegistrations(); }
};

TEST_F(RegistrationTest, MachineRegistrationWritesClassTypeLibContentTypeAndBrowserKeys) {
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    ExpectClassRegistered(HKEY_LOCAL_MACHINE);
    ExpectTypeLibRegistered(HKEY_LOCAL_MACHINE);
    ExpectContentType(HKEY_CLASSES_ROOT, kContentTypeKey);
    ExpectBrowserKeys(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ClassKey()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, PreApprovedKey()));
}

TEST_F(RegistrationTest, RegisteredClassIsCreatableAndAnswersItsVersion) {
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        ComPtr<IzorPlugin> control;
        ASSERT_EQ(CoCreateInstance(CLSID_zorPlugin, nullptr, CLSCTX_INPROC_SERVER, IID_IzorPlugin, &control), S_OK);
        OrvexWebAPI::UniqueBstr version;
        ASSERT_EQ(control->getVersion(version.put()), S_OK);
        EXPECT_STREQ(version.get(), L"5.0.5");
    }
    CoUninitialize();
}

TEST_F(RegistrationTest, RegisteringTwiceLeavesOneSetOfKeysAndDropsStaleOnes) {
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    OrvexWebAPI::UniqueHKey stale;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (ClassKey() + L"\\Stale").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, stale.put(), nullptr),
              ERROR_SUCCESS);
    stale.reset();
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    ExpectClassRegistered(HKEY_LOCAL_MACHINE);
    ExpectTypeLibRegistered(HKEY_LOCAL_MACHINE);
    ExpectContentType(HKEY_CLASSES_ROOT, kContentTypeKey);
    EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, StatsKey()), std::set<std::wstring>{L"iexplore"});
    EXPECT_EQ(SubkeyNames(HKEY_LOCAL_MACHINE, StatsKey() + L"\\iexplore\\AllowedDomains"),
              std::set<std::wstring>{L"*"});
}

TEST_F(RegistrationTest, UnregistrationRemovesClassTypeLibAndContentTypeButKeepsBrowserKeys) {
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    ASSERT_EQ(Regsvr32(L"/s /u"), 0u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, kClasses + L"CLSID"));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, TypeLibKey()));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kContentTypeKey));
    ExpectBrowserKeys(HKEY_LOCAL_MACHINE);
}

// The module path lands inside a quoted script value; a quote in it must not
// end the value early.
TEST_F(RegistrationTest, ModulePathWithAQuoteIsRegisteredAsItIs) {
    wchar_t temp[MAX_PATH];
    ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
    const std::wstring folder = std::wstring(temp) + L"zor it's here";
    const std::wstring copy = folder + L"\\zorActiveX.dll";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(ComponentDll().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(Regsvr32(L"/s", copy), 0u);
    ExpectClassRegistered(HKEY_LOCAL_MACHINE, copy);
    ExpectTypeLibRegistered(HKEY_LOCAL_MACHINE, copy);
    EXPECT_EQ(Regsvr32(L"/s /u", copy), 0u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}

std::wstring LongFormOfPath(const std::wstring& path) {
    wchar_t longForm[4 * MAX_PATH];
    const DWORD length = GetLongPathNameW(path.c_str(), longForm, ARRAYSIZE(longForm));
    return length > 0 && length < ARRAYSIZE(longForm) ? longForm : L"";
}

// Installed deeper than MAX_PATH: the class and the type library name the
// copy in a form the platform loads them from (it reads the in-process
// server's path into MAX_PATH characters, and its type-library loader refuses
// long paths), so a page gets the control through the registered class; and
// unregistration removes what registration wrote.
TEST_F(RegistrationTest, ModuleUnderALongPathIsRegisteredSoThatThePlatformLoadsIt) {
    const ZorTest::LongPathCopy copy(ComponentDll(), MAX_PATH + 40);
    ASSERT_GT(copy.path().size(), static_cast<size_t>(MAX_PATH));
    ASSERT_EQ(Regsvr32(L"/s", copy.path()), 0u);
    for (const std::wstring& key : {ClassKey() + L"\\InprocServer32", TypeLibKey() + L"\\1.0\\0\\win32"}) {
        SCOPED_TRACE(std::string(key.begin(), key.end()));
        const auto path = StringValue(HKEY_LOCAL_MACHINE, key, nullptr);
        ASSERT_TRUE(path.has_value());
        EXPECT_LT(path->size(), static_cast<size_t>(MAX_PATH));
        EXPECT_TRUE(SamePath(LongFormOfPath(*path), copy.path()));
    }
    const std::wstring pages = PagesFolder();
    EXPECT_EQ(RunProcess(Quoted(PageHostExe()) + L" --registered --include " + Quoted(pages + L"\\lib\\check.js") +
                         L" " + Quoted(pages + L"\\module_registered.js")),
              0u);
    EXPECT_EQ(Regsvr32(L"/s /u", copy.path()), 0u);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, TypeLibKey()));
}

// DllInstall's command line: "user" in any letter case, as the whole word,
// moves the class and type library to the current user; the content type and
// browser keys stay machine-wide.
struct InstallCase {
    const wchar_t* word;
    bool perUser;
};

class DllInstallTest : public RegistrationTest, public ::testing::WithParamInterface<InstallCase> {};

TEST_P(DllInstallTest, RegistersInTheScopeOfItsWordAndRemovesFromIt) {
    const InstallCase& param = GetParam();
    const HKEY classes = param.perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const HKEY other = param.perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    ASSERT_EQ(Regsvr32(std::wstring(L"/s /n /i:") + param.word), 0u);
    ExpectClassRegistered(classes);
    ExpectTypeLibRegistered(classes);
    EXPECT_FALSE(KeyExists(other, ClassKey()));
    EXPECT_FALSE(KeyExists(other, TypeLibKey()));
    ExpectContentType(HKEY_CLASSES_ROOT, kContentTypeKey);
    ExpectBrowserKeys(HKEY_LOCAL_MACHINE);

    ASSERT_EQ(Regsvr32(std::wstring(L"/s /u /n /i:") + param.word), 0u);
    EXPECT_FALSE(KeyExists(classes, ClassKey()));
    EXPECT_FALSE(KeyExists(classes, TypeLibKey()));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kContentTypeKey));
    ExpectBrowserKeys(HKEY_LOCAL_MACHINE);
}

INSTANTIATE_TEST_SUITE_P(Words, DllInstallTest,
                         ::testing::Values(InstallCase{L"user", true}, InstallCase{L"USER", true},
                                           InstallCase{L"users", false}, InstallCase{L"use", false}));

TEST_F(RegistrationTest, CurrentUserRegistrationWritesEverythingForTheUser) {
    ASSERT_EQ(RunEntry(L"DllRegisterServerForCurrentUser"), static_cast<DWORD>(S_OK));
    ExpectClassRegistered(HKEY_CURRENT_USER);
    ExpectTypeLibRegistered(HKEY_CURRENT_USER);
    ExpectContentType(HKEY_CURRENT_USER, kClasses + kContentTypeKey);
    ExpectBrowserKeys(HKEY_CURRENT_USER);
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ClassKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, TypeLibKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, kClasses + kContentTypeKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PreApprovedKey()));

    ASSERT_EQ(RunEntry(L"DllUnregisterServerForCurrentUser"), static_cast<DWORD>(S_OK));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, ClassKey()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, TypeLibKey()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, kClasses + kContentTypeKey));
    ExpectBrowserKeys(HKEY_CURRENT_USER);
}

// The standard registration run inside this program, whose resources hold the
// same scripts and type library. The registrar's class is the machine's: while
// HKEY_CLASSES_ROOT stands for the user's classes it is hidden there, and
// Windows, which looks classes up through that root, does not find it (Wine
// does, so the factory notes what the root showed when it was asked).
std::vector<bool> g_registrarClassVisible;

std::wstring RegistrarClassKey() { return L"CLSID\\" + GuidText(OrvexWebAPI::CLSID_Registrar); }

// Without a view flag: Wine opens the machine's root past the override for one.
bool RegistrarClassVisible() {
    OrvexWebAPI::UniqueHKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, RegistrarClassKey().c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

HRESULT NotingRegistrarFactory(OrvexWebAPI::IRegistrar** registrar) {
    g_registrarClassVisible.push_back(RegistrarClassVisible());
    return OrvexWebAPI::CreateRegistrar(registrar);
}

std::wstring ThisProgram() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

class StandardRegistrationTest : public RegistrationTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        RegistrationTest::SetUp();
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        ASSERT_TRUE(RegistrarClassVisible());
        OrvexWebAPI::UserClassesOverride userClasses;
        ASSERT_EQ(userClasses.Apply(), S_OK);
        ASSERT_FALSE(RegistrarClassVisible());
    }
    void TearDown() override {
        CoUninitialize();
        RegistrationTest::TearDown();
    }

    // Runs one registration step; the registrar must have been made while its
    // class was visible, and the classes root must be the machine's again.
    void ExpectRegistrarFound(HRESULT (*step)(OrvexWebAPI::CzorActiveXModule&, OrvexWebAPI::RegistrarFactory),
                              OrvexWebAPI::CzorActiveXModule& module) {
        g_registrarClassVisible.clear();
        EXPECT_EQ(step(module, NotingRegistrarFactory), S_OK);
        EXPECT_THAT(g_registrarClassVisible,
                    ::testing::AllOf(::testing::Not(::testing::IsEmpty()), ::testing::Each(true)));
        EXPECT_TRUE(RegistrarClassVisible());
    }
};

TEST_P(StandardRegistrationTest, RegistrarIsMadeBeforeTheClassesRootMovesAndScriptsLandInTheScope) {
    const bool perUser = GetParam();
    const HKEY classes = perUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const HKEY other = perUser ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::wstring program = ThisProgram();
    OrvexWebAPI::CzorActiveXModule module;
    if (perUser) module.EnablePerUserRegistration();

    ExpectRegistrarFound(OrvexWebAPI::RegisterServer, module);
    ExpectClassRegistered(classes, program);
    ExpectTypeLibRegistered(classes, program);
    EXPECT_FALSE(KeyExists(other, ClassKey()));
    EXPECT_FALSE(KeyExists(other, TypeLibKey()));

    ExpectRegistrarFound(OrvexWebAPI::UnregisterServer, module);
    EXPECT_FALSE(KeyExists(classes, ClassKey()));
    EXPECT_TRUE(KeyExists(classes, kClasses + L"CLSID"));
    EXPECT_FALSE(KeyExists(classes, TypeLibKey()));
}

INSTANTIATE_TEST_SUITE_P(Scopes, StandardRegistrationTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "CurrentUser" : "Machine");
                         });

// Without COM the registrar cannot be made: the standard registration fails
// with its own code and none of the component's own keys is written.
TEST_F(RegistrationTest, FailedStandardRegistrationAnswersItsCodeAndWritesNoOwnKeys) {
    EXPECT_EQ(RunEntry(L"DllRegisterServer", false), static_cast<DWORD>(CO_E_NOTINITIALIZED));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kContentTypeKey));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, PreApprovedKey()));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, StatsKey()));
}

TEST_F(RegistrationTest, FailedInstallIsUndoneByUnregistration) {
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    EXPECT_EQ(RunEntry(L"DllInstall 1", false), static_cast<DWORD>(CO_E_NOTINITIALIZED));
    EXPECT_FALSE(KeyExists(HKEY_CLASSES_ROOT, kContentTypeKey));
}

// The page host's --registered option makes the control through the platform
// from the registered class only; the host sites it with the page address and
// activates it in place (a control it cannot activate fails the run).
TEST_F(RegistrationTest, PageGetsTheControlThroughItsRegisteredClass) {
    const std::wstring pages = PagesFolder();
    const std::wstring page = L" --registered --url https://bank.example/login --include " +
                              Quoted(pages + L"\\lib\\check.js") + L" " + Quoted(pages + L"\\module_registered.js");
    EXPECT_NE(RunProcess(Quoted(PageHostExe()) + page), std::optional<DWORD>(0));
    ASSERT_EQ(Regsvr32(L"/s"), 0u);
    EXPECT_EQ(RunProcess(Quoted(PageHostExe()) + page), 0u);
}

TEST(ToolboxBitmapTest, ResourceNamedByTheClassScriptIsASixteenPixelBitmap) {
    OrvexWebAPI::UniqueModule module(
        LoadLibraryExW(ComponentDll().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module);
    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageW(module.get(), MAKEINTRESOURCEW(106), IMAGE_BITMAP, 0, 0, 0));
    ASSERT_NE(bitmap, nullptr);
    BITMAP info{};
    EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), static_cast<int>(sizeof(info)));
    EXPECT_EQ(info.bmWidth, 16);
    EXPECT_EQ(info.bmHeight, 16);
    DeleteObject(bitmap);
}

}  // namespace
