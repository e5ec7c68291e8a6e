// The display adapter finds zorMek.dll in the install folder and keeps it
// only when all 18 entry points are there.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "AgentTestSupport.h"
#include "display/CZORPluginMEK.h"
#include "display/DisplayLibrary.h"
#include "support/DisplaySimulatorFolder.h"

using OrvexWebAPI::CZORPluginMEK;
using OrvexWebAPI::DisplayEntryPoints;

using DisplayTesting::SimulatorFolder;

namespace {

// Points the install-folder setting at one simulator folder after another, builds adapters and
// checks what each holds. An adapter loads the library when it is constructed, so the setting has
// to be in place first. AllBound and NoneBound look at the adapter's table of entry points, while
// Loaded asks Windows whether the module is in the process, which also shows whether a rejected or
// unloaded library was really released.
bool AllBound(const DisplayEntryPoints& points) {
    bool all = true;
#define ZORTEST_BOUND(name, parameters) all = all && points.name != nullptr;
    MEK_DISPLAY_ENTRY_POINTS(ZORTEST_BOUND)
#undef ZORTEST_BOUND
    return all;
}

// Not the opposite of AllBound: a table with 17 of 18 pointers set fails both, so a half-filled
// table can't pass as an unloaded one.
bool NoneBound(const DisplayEntryPoints& points) {
    bool none = true;
#define ZORTEST_UNBOUND(name, parameters) none = none && points.name == nullptr;
    MEK_DISPLAY_ENTRY_POINTS(ZORTEST_UNBOUND)
#undef ZORTEST_UNBOUND
    return none;
}

// GetModuleHandleW adds no reference, so asking doesn't keep the library loaded. The answer covers
// the whole process, whichever adapter holds the module.
bool Loaded(const std::wstring& library) { return GetModuleHandleW(library.c_str()) != nullptr; }

class DisplayLoading : public ::testing::Test {
protected:
    std::wstring UseFolder(const std::wstring& folder) {
        installFolder_.SetText(folder);
        return folder + L"\\zorMek.dll";
    }

    AgentTesting::ScopedSetting installFolder_{L"FILELOCALE"};
};

TEST_F(DisplayLoading, AllEntryPointsOrNoLibrary) {
    const struct {
        const char* folder;
        bool kept;
    } cases[] = {
        {"full", true},
        // 17 of the 18: loaded, then released at once.
        {"no-register-events", false},
        // No zorMek.dll there.
        {"import", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::wstring library = UseFolder(SimulatorFolder(c.folder));
        const CZORPluginMEK adapter("win32-ie");
        EXPECT_EQ(adapter.PlatformTag(), "win32-ie");
        EXPECT_EQ(adapter.LibraryLoaded(), c.kept);
        EXPECT_EQ(AllBound(adapter.EntryPoints()), c.kept);
        if (!c.kept) {
            EXPECT_TRUE(NoneBound(adapter.EntryPoints()));
        }
        // For the folder with 17 entry points this shows that the module itself was freed, beyond
        // the pointers being cleared.
        EXPECT_EQ(Loaded(library), c.kept);
        EXPECT_FALSE(adapter.Initialised());
        EXPECT_FALSE(adapter.ImageActive());
    }
}

TEST_F(DisplayLoading, TheFolderNeedsNoBackslashOfItsOwnAndOneIsEnough) {
    // No backslash, one, and two followed by a space all have to lead to the same library.
    for (const wchar_t* tail : {L"", L"\\", L"\\\\ "}) {
        SCOPED_TRACE(testing::Message() << tail);
        installFolder_.SetText(SimulatorFolder("full") + tail);
        const CZORPluginMEK adapter("win32-ie");
        EXPECT_TRUE(adapter.LibraryLoaded());
    }
}

TEST_F(DisplayLoading, WithoutSettingsOrWithAPathBeyondTheBoundNothingIsLoaded) {
    installFolder_.Remove();
    EXPECT_FALSE(CZORPluginMEK("win32-ie").LibraryLoaded());

    // Cut at 256 units the name would lose its tail and name another file.
    std::wstring deep = SimulatorFolder("full");
    while (deep.size() < 250) deep += L"\\.";
    installFolder_.SetText(deep);
    const CZORPluginMEK adapter("win32-ie");
    EXPECT_FALSE(adapter.LibraryLoaded());
    EXPECT_TRUE(NoneBound(adapter.EntryPoints()));
}

TEST_F(DisplayLoading, UnloadLetsGoOfTheLibraryButNotOfAnotherAdapters) {
    const std::wstring library = UseFolder(SimulatorFolder("full"));
    CZORPluginMEK first("win32-ie");
    const CZORPluginMEK second("win32-ie");
    ASSERT_TRUE(first.LibraryLoaded());
    ASSERT_TRUE(second.LibraryLoaded());

    first.Unload();
    EXPECT_FALSE(first.LibraryLoaded());
    EXPECT_FALSE(first.Initialised());
    EXPECT_TRUE(NoneBound(first.EntryPoints()));
    // Fatal, because the call below goes through a pointer into this module.
    ASSERT_TRUE(Loaded(library));
    uint32_t version = 0;
    EXPECT_EQ(second.EntryPoints().MEKGetVersion(&version), kMekOk);
    EXPECT_NE(version, 0u);
}

TEST_F(DisplayLoading, TheLastUnloadReleasesTheLibrary) {
    const std::wstring library = UseFolder(SimulatorFolder("full"));
    CZORPluginMEK adapter("win32-ie");
    ASSERT_TRUE(Loaded(library));
    adapter.Unload();
    EXPECT_FALSE(Loaded(library));
    // A second Unload must do nothing, as the adapter no longer holds a reference to give back.
    adapter.Unload();
    EXPECT_FALSE(adapter.LibraryLoaded());
}

}  // namespace
