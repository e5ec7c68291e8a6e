// The agent simulator's libraries, settings, instances, events, journal and
// applets; its provisioning and passwords are in AgentDeviceTest.cpp.

#include "AgentSimulatorFixture.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "UniqueCFile.h"
#include "framework/ExportedFunction.h"
#include "support/PostedWork.h"

namespace {

using namespace SimulatorTesting;
using OrvexWebAPI::UniqueHKey;
using OrvexWebAPI::UniqueModule;

// What the callbacks saw, from whichever thread the simulator used.
struct SeenEvent {
    DWORD thread = 0;
    // Empty for an event of the instance callback; the tests tell the two kinds apart by it. A
    // null name from the simulator is kept as "<null>".
    std::string app;
    uint32_t instance = 0;
    std::vector<uint8_t> data;
    uint8_t source = 0;
    void* context = nullptr;
};

// Carries events from the simulator's thread to the test's: the callbacks call Add and the test
// calls WaitFor. Both sides take lock_, and WaitFor returns a copy, so the test can examine it
// while more events arrive.
class EventLog {
public:
    void Add(SeenEvent event) {
        {
            const std::lock_guard<std::mutex> guard(lock_);
            events_.push_back(std::move(event));
        }
        // Notified after the guard's scope has ended, so the woken test does not run straight into
        // a held lock.
        changed_.notify_all();
    }
    // The events seen once `count` have arrived or the time is up.
    std::vector<SeenEvent> WaitFor(size_t count, std::chrono::milliseconds limit) {
        std::unique_lock<std::mutex> lock(lock_);
        // The predicate absorbs spurious wake-ups. On a timeout the events so far are still
        // returned, so callers check the size; a limit of 0 gives a snapshot.
        changed_.wait_for(lock, limit, [&] { return events_.size() >= count; });
        return events_;
    }
    void Clear() {
        const std::lock_guard<std::mutex> guard(lock_);
        events_.clear();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<SeenEvent> events_;
};

// Global because OnAppEvent is given no context pointer through which to reach a log.
EventLog g_events;

class AgentSimulatorTest : public AgentSimulatorFixture {
protected:
    void SetUp() override {
        AgentSimulatorFixture::SetUp();
        g_events.Clear();
    }
};

void TAV_API OnAppEvent(const char* app, uint32_t length, const uint8_t* data, uint8_t source) {
    SeenEvent event;
    event.thread = GetCurrentThreadId();
    event.app = app != nullptr ? app : "<null>";
    event.data.assign(data, data + length);
    event.source = source;
    g_events.Add(std::move(event));
}

void TAV_API OnInstanceEvent(uint32_t instance, uint32_t length, const uint8_t* data, uint8_t source, void* context) {
    SeenEvent event;
    event.thread = GetCurrentThreadId();
    event.instance = instance;
    event.data.assign(data, data + length);
    event.source = source;
    event.context = context;
    g_events.Add(std::move(event));
}

// Loads the libraries itself, without the fixture, since it only looks at exports and calls none.
TEST(AgentSimulatorLibraries, EachVariantExportsItsTable) {
    struct Case {
        std::vector<const char*> files;  // the library and its copies in install folders
        bool allBut;                     // names lists what is missing rather than what is there
        std::set<std::string> names;
    };
    const Case cases[] = {
        {{"tav.dll", "installs/primary/tav.dll", "installs/both/tav.dll"}, true, {}},
        {{"otpTav.dll", "installs/fallback/otpTav.dll", "installs/both/otpTav.dll"}, true, {}},
        {{"tav-init-only.dll", "installs/init-only/tav.dll"}, false, {"TAV_Init"}},
        {{"tav-otpcaps-only.dll", "installs/otpcaps-only/tav.dll"}, false, {"TAV_GetOTPCapabilities"}},
        {{"tav-no-tav3-receive.dll", "installs/no-tav3-receive/tav.dll"}, true, {"TAV3_ReceiveData"}},
        {{"tav-no-tav2-receive.dll", "installs/no-tav2-receive/tav.dll"}, true, {"TAV_ReceiveData"}},
        {{"tav-fallbacks-only.dll", "installs/fallbacks-only/tav.dll"},
         true,
         {"TAV_GetCapabilities", "TAV_Install", "TAV_Uninstall"}},
    };
    for (const Case& c : cases) {
        for (const char* file : c.files) {
            const UniqueModule library(LoadLibraryA(LibraryPath(file).c_str()));
            ASSERT_TRUE(library) << file;
            for (const char* name : kTavExportNames) {
                // The two flags differ exactly when the export should be there. For
                // tav-no-tav3-receive.dll allBut is true, so TAV3_ReceiveData, which is listed,
                // gives true != true and must be missing, while TAV_Init gives true != false and
                // must exist.
                const bool expected = c.allBut != (c.names.count(name) != 0);
                EXPECT_EQ(GetProcAddress(library.get(), name) != nullptr, expected) << file << " " << name;
            }
            EXPECT_NE(GetProcAddress(library.get(), "SIM_CallCount"), nullptr) << file;
            EXPECT_NE(GetProcAddress(library.get(), "SIM_Reset"), nullptr) << file;
        }
    }
    // This folder has otpTav.dll but must have no tav.dll, which is what sets it apart from
    // installs/both.
    EXPECT_EQ(GetFileAttributesA(LibraryPath("installs/fallback/tav.dll").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Runs without TAV_Init, so the capabilities must answer before initialisation.
TEST_F(AgentSimulatorTest, CapabilityLengthIsNegotiated) {
    const struct {
        const char* name;
        TAV_GetCapabilitiesFn call;
    } exports[] = {{"TAV_GetCapabilities", agent_.TAV_GetCapabilities},
                   {"TAV_GetOTPCapabilities", agent_.TAV_GetOTPCapabilities}};
    for (const auto& e : exports) {
        for (const int32_t type : {0, 1}) {
            SCOPED_TRACE(std::string(e.name) + " type " + std::to_string(type));
            uint16_t len = 0;
            ASSERT_EQ(e.call(nullptr, type, &len, nullptr), kTavBufferTooSmall);
            const uint16_t needed = len;
            ASSERT_GT(needed, 0);

            // With a need of 32 bytes, as in the journal test, the buffer has 40. A call with 31
            // must fail, report 32 and leave the first byte alone; a call with 40 must succeed and
            // lower the length to 32. The 0xCC after the record shows a write beyond it.
            std::vector<uint8_t> buffer(needed + 8, 0xCC);
            len = static_cast<uint16_t>(needed - 1);
            EXPECT_EQ(e.call(nullptr, type, &len, buffer.data()), kTavBufferTooSmall);
            EXPECT_EQ(len, needed);
            EXPECT_EQ(buffer[0], 0xCC);

            len = static_cast<uint16_t>(buffer.size());
            ASSERT_EQ(e.call("app", type, &len, buffer.data()), kTavOk);
            EXPECT_EQ(len, needed);
            EXPECT_EQ(buffer[needed], 0xCC);
            // The first entry of each record is tag 1 (generation) or 0x10 (algorithms), one byte long.
            EXPECT_EQ(buffer[0], type == 0 ? 0x01 : 0x10);
            EXPECT_EQ(buffer[1], 1);
        }
    }
    uint16_t len = 100;
    std::vector<uint8_t> buffer(len);
    EXPECT_EQ(agent_.TAV_GetCapabilities(nullptr, 7, &len, buffer.data()), ZorSim::kStatusInvalidArgument);
}

TEST_F(AgentSimulatorTest, GenerationSetsVersionLowByteAndTheInstanceExports) {
    const struct {
        DWORD setting;  // 0: value absent
        uint32_t generation;
        TavStatus startInstance;
    } cases[] = {{0, 3, kTavOk}, {2, 2, ZorSim::kStatusNotSupported}, {3, 3, kTavOk}, {4, 4, kTavOk}};
    // One TAV_Init serves all rows: the setting is taken up by the calls that follow, not at
    // initialisation.
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        // In this table 0 means the value is removed and the default of 3 applies. A stored 0 is a
        // different thing and reads back as generation 0.
        if (c.setting == 0) {
            Remove(ZorSim::kGeneration);
        } else {
            SetDword(ZorSim::kGeneration, c.setting);
        }
        uint32_t version = 0;
        ASSERT_EQ(agent_.TAV_GetVersion(&version), kTavOk);
        EXPECT_EQ(version & 0xFF, c.generation);
        // For generation 3 the version is 0x05020703: the low byte carries the setting, the rest
        // stays 0x050207.
        EXPECT_EQ(version >> 8, 0x050207u);

        uint16_t len = 64;
        std::vector<uint8_t> caps(len);
        ASSERT_EQ(agent_.TAV_GetCapabilities(nullptr, 0, &len, caps.data()), kTavOk);
        // The record opens with tag, length 1 and value, so the generation is the third byte.
        EXPECT_EQ(caps[2], c.generation);

        uint32_t instance = 0;
        EXPECT_EQ(agent_.TAV3_StartInstance("app", nullptr, nullptr, &instance), c.startInstance);
    }
}

TEST_F(AgentSimulatorTest, InitialisedStateGatesTheDevice) {
    uint32_t version = 0;
    uint32_t instance = 0;
    EXPECT_EQ(agent_.TAV_GetVersion(&version), kTavOk);
    EXPECT_EQ(agent_.TAV3_StartInstance("app", nullptr, nullptr, &instance), ZorSim::kStatusNotInitialised);
    EXPECT_EQ(agent_.TAV_DeInit(), ZorSim::kStatusNotInitialised);

    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    // Repeating TAV_Init succeeds but is not counted: the first TAV_DeInit below ends the state
    // and the second is refused.
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    const uint32_t before = StartInstance("app");
    EXPECT_EQ(agent_.TAV_DeInit(), kTavOk);
    EXPECT_EQ(agent_.TAV_DeInit(), ZorSim::kStatusNotInitialised);

    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    // The device is initialised again here, so the refusal shows that the old instance was lost at
    // TAV_DeInit.
    EXPECT_EQ(agent_.TAV3_StopInstance(before), ZorSim::kStatusUnknownInstance);
}

TEST_F(AgentSimulatorTest, InstancesGetIncreasingIdsAndUnknownOnesAreRejected) {
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    const uint32_t first = StartInstance("alpha");
    const uint32_t second = StartInstance("beta");
    EXPECT_NE(first, 0u);
    EXPECT_GT(second, first);
    // A marker that the failed call must leave alone, as no instance was made.
    uint32_t untouched = 0xDEAD;
    EXPECT_EQ(agent_.TAV3_StartInstance(nullptr, nullptr, nullptr, &untouched), ZorSim::kStatusInvalidArgument);
    EXPECT_EQ(untouched, 0xDEADu);

    EXPECT_EQ(agent_.TAV3_StopInstance(second + 100), ZorSim::kStatusUnknownInstance);
    EXPECT_EQ(agent_.TAV3_StopInstance(first), kTavOk);
    EXPECT_EQ(agent_.TAV3_StopInstance(first), ZorSim::kStatusUnknownInstance);
    int32_t session = 0;
    EXPECT_EQ(agent_.TAV3_StartProvisioning(first, &session), ZorSim::kStatusUnknownInstance);
    EXPECT_EQ(agent_.TAV3_StartProvisioning(second, &session), kTavOk);
}

TEST_F(AgentSimulatorTest, EventsFireLaterFromTheSimulatorsThread) {
    SetDword(ZorSim::kEventDelayMs, 80);
    // The zero in the middle shows that the length is used; read as C text the data would end
    // after one byte.
    SetBinary(ZorSim::kEventData, {0x01, 0x00, 0xFE});
    SetDword(ZorSim::kEventSource, 7);
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);

    int context = 0;
    const auto registered = std::chrono::steady_clock::now();
    const uint32_t instance = StartInstance("third", OnInstanceEvent, &context);
    ASSERT_EQ(agent_.TAV_RegisterEventCb("second", OnAppEvent), kTavOk);
    // A zero limit only looks at what is there. The delay is 80 ms, so an event at this point
    // would have come from inside a registering call.
    EXPECT_TRUE(g_events.WaitFor(1, std::chrono::milliseconds(0)).empty()) << "fired during the registration";

    const std::vector<SeenEvent> seen = g_events.WaitFor(2, std::chrono::seconds(5));
    ASSERT_EQ(seen.size(), 2u);
    // Asking for 70 ms instead of the full 80 leaves room for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - registered, std::chrono::milliseconds(70));
    for (const SeenEvent& event : seen) {
        EXPECT_NE(event.thread, GetCurrentThreadId());
        EXPECT_EQ(event.data, (std::vector<uint8_t>{0x01, 0x00, 0xFE}));
        EXPECT_EQ(event.source, 7);
        // The two events may arrive in either order, so each is told by its name field, which
        // instance events leave empty.
        if (event.app.empty()) {
            EXPECT_EQ(event.instance, instance);
            EXPECT_EQ(event.context, &context);
        } else {
            EXPECT_EQ(event.app, "second");
        }
    }
}

TEST_F(AgentSimulatorTest, EventCountAndDefaultsShapeTheSeries) {
    SetDword(ZorSim::kEventDelayMs, 20);
    SetDword(ZorSim::kEventCount, 3);
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    ASSERT_EQ(agent_.TAV_RegisterEventCb("app", OnAppEvent), kTavOk);
    const std::vector<SeenEvent> seen = g_events.WaitFor(3, std::chrono::seconds(5));
    ASSERT_EQ(seen.size(), 3u);
    const std::string payload(ZorSim::kDefaultEventData);
    EXPECT_EQ(seen[2].data, std::vector<uint8_t>(payload.begin(), payload.end()));
    EXPECT_EQ(seen[2].source, ZorSim::kDefaultEventSource);
    // Waits in vain for a fourth event: ten times the 20 ms delay passes and there are still
    // three.
    EXPECT_EQ(g_events.WaitFor(4, std::chrono::milliseconds(200)).size(), 3u);
}

// Three ways to end a registration are tried: unregistering, stopping the instance and TAV_DeInit.
// They are meant to happen within the 150 ms delay, and the 500 ms wait then covers the time at
// which the events would have fired.
TEST_F(AgentSimulatorTest, EndingARegistrationCancelsItsEvents) {
    SetDword(ZorSim::kEventDelayMs, 150);
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    ASSERT_EQ(agent_.TAV_RegisterEventCb("app", OnAppEvent), kTavOk);
    // The refused second registration adds nothing: one unregistering ends the first and the next
    // finds none.
    EXPECT_EQ(agent_.TAV_RegisterEventCb("app", OnAppEvent), ZorSim::kStatusAlreadyRegistered);
    EXPECT_EQ(agent_.TAV_UnregisterEventCb("app"), kTavOk);
    EXPECT_EQ(agent_.TAV_UnregisterEventCb("app"), ZorSim::kStatusNotRegistered);
    EXPECT_EQ(agent_.TAV3_StopInstance(StartInstance("stopped", OnInstanceEvent)), kTavOk);
    StartInstance("deinitialised", OnInstanceEvent);
    EXPECT_EQ(agent_.TAV_DeInit(), kTavOk);
    EXPECT_TRUE(g_events.WaitFor(1, std::chrono::milliseconds(500)).empty());
}

TEST_F(AgentSimulatorTest, ALongProfileNameSelectsItsOwnKey) {
    // At most 180 characters, within the 255 a registry key name may have. A name cut short would
    // select another key and miss the generation written here.
    const std::wstring profile = ProfileName() + L"-" + std::wstring(150, L'p');
    const std::wstring path = std::wstring(ZorSim::kAgentKey) + L"\\" + profile;
    {
        UniqueHKey key;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
            ERROR_SUCCESS);
        const DWORD generation = 2;
        ASSERT_EQ(RegSetValueExW(key.get(), ZorSim::kGeneration, 0, REG_DWORD,
                                 reinterpret_cast<const BYTE*>(&generation), sizeof(generation)),
                  ERROR_SUCCESS);
    }
    // The library is already loaded at this point, so the new profile has to be noticed by the
    // next call.
    ASSERT_TRUE(SetEnvironmentVariableW(ZorSim::kProfileVariable, profile.c_str()));
    uint32_t version = 0;
    EXPECT_EQ(agent_.TAV_GetVersion(&version), kTavOk);
    EXPECT_EQ(version & 0xFF, 2u);
    SetEnvironmentVariableW(ZorSim::kProfileVariable, ProfileName().c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
}

// ------------------------------------------------ settings read per change

uint32_t GenerationSeen(const Agent& agent) {
    // Works without TAV_Init. EXPECT is used because ASSERT cannot stand in a function that
    // returns a value.
    uint32_t version = 0;
    EXPECT_EQ(agent.TAV_GetVersion(&version), kTavOk);
    return version & 0xFF;
}

// The registry tool in a process of its own, as the page tests' fixtures run it.
DWORD RunRegistryTool(const std::wstring& arguments) {
    // Kept in a writable string, since CreateProcessW may change the command line it is given.
    std::wstring line = L"reg.exe " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    // With this flag and null handles the tool does not write to the test's own output.
    startup.dwFlags = STARTF_USESTDHANDLES;
    PROCESS_INFORMATION info{};
    // ~0u stands for a tool that did not start, did not end within 60 seconds or gave no code, so
    // callers need only compare with 0.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return ~0u;
    const OrvexWebAPI::UniqueFile process(info.hProcess);
    const OrvexWebAPI::UniqueFile thread(info.hThread);
    DWORD code = ~0u;
    if (WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0 || !GetExitCodeProcess(process.get(), &code))
        return ~0u;
    return code;
}

void WriteGeneration(const std::wstring& keyPath, DWORD generation) {
    UniqueHKey key;
    // RegCreateKeyExW also makes missing keys above the last one, which the nested profile below
    // relies on. The key is closed on return, so no handle of this helper stays open on a key that
    // a test deletes next.
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(), nullptr),
        ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key.get(), ZorSim::kGeneration, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&generation),
                             sizeof(generation)),
              ERROR_SUCCESS);
}

TEST_F(AgentSimulatorTest, ASettingAnotherProcessChangesTakesEffectAtTheNextCall) {
    EXPECT_EQ(GenerationSeen(agent_), 3u);
    const std::wstring key = L"\"HKCU\\" + ProfileKeyPath() + L"\"";
    // /f overwrites without asking; a prompt would leave the tool waiting.
    ASSERT_EQ(RunRegistryTool(L"add " + key + L" /v Generation /t REG_DWORD /d 2 /f"), 0u);
    EXPECT_EQ(GenerationSeen(agent_), 2u);
    EXPECT_EQ(GenerationSeen(agent_), 2u);
    ASSERT_EQ(RunRegistryTool(L"add " + key + L" /v Generation /t REG_DWORD /d 1 /f"), 0u);
    EXPECT_EQ(GenerationSeen(agent_), 1u);
    ASSERT_EQ(RunRegistryTool(L"delete " + key + L" /v Generation /f"), 0u);
    EXPECT_EQ(GenerationSeen(agent_), 3u);
}

// A profile two keys deep, so that the key above the settings key can go and
// come back too: each step is seen at the next call.
TEST_F(AgentSimulatorTest, ASettingsKeyDeletedAndMadeAgainIsReadAgain) {
    // Lies beside the fixture's own key, not below it, so TearDown does not remove it and the test
    // deletes it itself.
    const std::wstring outer = ProfileKeyPath() + L"-nested";
    const std::wstring inner = outer + L"\\inner";
    RegDeleteTreeW(HKEY_CURRENT_USER, outer.c_str());
    ASSERT_TRUE(SetEnvironmentVariableW(ZorSim::kProfileVariable, (ProfileName() + L"-nested\\inner").c_str()));
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "no key yet";
    WriteGeneration(inner, 2);
    EXPECT_EQ(GenerationSeen(agent_), 2u) << "both keys made";
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, outer.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "both keys deleted";
    UniqueHKey made;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_CURRENT_USER, outer.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, made.put(), nullptr),
        ERROR_SUCCESS);
    made.reset();
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "only the key above made";
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, outer.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "the key above deleted";
    WriteGeneration(inner, 1);
    EXPECT_EQ(GenerationSeen(agent_), 1u) << "both keys made again";
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, inner.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "the settings key deleted";
    // A stored 0 must be read as 0 and not fall back to the default of 3.
    WriteGeneration(inner, 0);
    EXPECT_EQ(GenerationSeen(agent_), 0u) << "the settings key made again";
    SetEnvironmentVariableW(ZorSim::kProfileVariable, ProfileName().c_str());
    RegDeleteTreeW(HKEY_CURRENT_USER, outer.c_str());
    EXPECT_EQ(GenerationSeen(agent_), 3u) << "back to the test's own profile";
}

// Without a change a call reads no setting; a change of the key or of the
// profile the process names is read at the next call, once.
TEST_F(AgentSimulatorTest, SettingsAreReadOncePerChange) {
    const auto reads = OrvexWebAPI::ExportedFunction<SIM_SettingsReadCountFn>(library_.get(), "SIM_SettingsReadCount");
    ASSERT_NE(reads, nullptr);
    const std::wstring other = ProfileName() + L"-other";
    WriteGeneration(ProfileKeyPath(), 2);
    WriteGeneration(std::wstring(ZorSim::kAgentKey) + L"\\" + other, 3);
    // Takes in the writes above, so that the count starts from a settled state.
    EXPECT_EQ(GenerationSeen(agent_), 2u);
    const uint32_t before = reads();
    for (int i = 0; i < 50; ++i) EXPECT_EQ(GenerationSeen(agent_), 2u);
    EXPECT_EQ(reads(), before) << "calls without a change";

    WriteGeneration(ProfileKeyPath(), 1);
    EXPECT_EQ(GenerationSeen(agent_), 1u);
    EXPECT_EQ(GenerationSeen(agent_), 1u);
    EXPECT_EQ(reads(), before + 1) << "a value changed";

    ASSERT_TRUE(SetEnvironmentVariableW(ZorSim::kProfileVariable, other.c_str()));
    EXPECT_EQ(GenerationSeen(agent_), 3u);
    ASSERT_TRUE(SetEnvironmentVariableW(ZorSim::kProfileVariable, ProfileName().c_str()));
    EXPECT_EQ(GenerationSeen(agent_), 1u);
    EXPECT_EQ(GenerationSeen(agent_), 1u);
    // One read for the changed value, one for going to the other profile and one for coming back.
    // The return costs a read though the key itself did not change in between.
    EXPECT_EQ(reads(), before + 3) << "the profile named another key and back";
    RegDeleteTreeW(HKEY_CURRENT_USER, (std::wstring(ZorSim::kAgentKey) + L"\\" + other).c_str());
}

// The event thread holds the library: freed by its last user while an event
// is pending, it stays loaded until the event has fired, then goes.
TEST_F(AgentSimulatorTest, LibraryFreedWithAnEventPendingStaysUntilTheEventFired) {
    SetDword(ZorSim::kEventDelayMs, 150);
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    ASSERT_EQ(agent_.TAV_RegisterEventCb("app", OnAppEvent), kTavOk);
    const HMODULE loaded = library_.get();
    // The pointers go before the library they point into. TearDown finds reset null and skips its
    // call.
    agent_ = Agent{};
    library_.reset();
    EXPECT_EQ(GetModuleHandleA(LibraryPath("tav.dll").c_str()), loaded);

    EXPECT_EQ(g_events.WaitFor(1, std::chrono::seconds(5)).size(), 1u);
    // The event is logged from inside the callback, while its thread is still running in the
    // library, so the unloading comes a little later and is polled for.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (GetModuleHandleA(LibraryPath("tav.dll").c_str()) != nullptr && std::chrono::steady_clock::now() < limit)
        Sleep(10);
    EXPECT_EQ(GetModuleHandleA(LibraryPath("tav.dll").c_str()), nullptr);
}

TEST_F(AgentSimulatorTest, InjectedFailureAnswersItsStatusAndChangesNothing) {
    const struct {
        DWORD status;  // 0: FailStatus absent
        TavStatus expected;
    } cases[] = {{77, 77}, {0, static_cast<TavStatus>(ZorSim::kDefaultFailStatus)}};
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        SetText(ZorSim::kFailExport, L"TAV3_StartInstance");
        if (c.status == 0) {
            Remove(ZorSim::kFailStatus);
        } else {
            SetDword(ZorSim::kFailStatus, c.status);
        }
        uint32_t instance = 0xDEAD;
        EXPECT_EQ(agent_.TAV3_StartInstance("app", nullptr, nullptr, &instance), c.expected);
        EXPECT_EQ(instance, 0xDEADu);
        int32_t session = 0;
        EXPECT_EQ(agent_.TAV_StartProvisioning("app", &session), kTavOk);

        Remove(ZorSim::kFailExport);
        // Id 1 shows that the refused call used up no id.
        EXPECT_EQ(StartInstance("app"), 1u);
        // Starts the ids over, so that the next row can expect 1 again.
        agent_.reset();
        ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    }
}

TEST_F(AgentSimulatorTest, JournalHasOneLinePerCallAndCountsMatch) {
    const std::wstring journal = TempFile(L"journal.txt");
    SetText(ZorSim::kJournal, journal);
    uint32_t version = 0;
    uint16_t len = 0;
    uint32_t instance = 0;
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    ASSERT_EQ(agent_.TAV_GetVersion(&version), kTavOk);
    ASSERT_EQ(agent_.TAV_GetCapabilities(nullptr, 0, &len, nullptr), kTavBufferTooSmall);
    // len is 32 since the call above, so the size is right and the refusal is down to the null
    // buffer.
    ASSERT_EQ(agent_.TAV_GetCapabilities(nullptr, 0, &len, nullptr), ZorSim::kStatusInvalidArgument);
    // The quotes and the line feed must be escaped, or one call would take up two journal lines.
    // &len serves merely as a non-null context.
    ASSERT_EQ(agent_.TAV3_StartInstance("say \"hi\"\n", nullptr, &len, &instance), kTavOk);
    EXPECT_EQ(agent_.TAV3_StopInstance(99), ZorSim::kStatusUnknownInstance);
    SetText(ZorSim::kFailExport, L"TAV_DoFWUpdate");
    SetDword(ZorSim::kFailStatus, 5);
    EXPECT_EQ(agent_.TAV_DoFWUpdate(), 5);

    // Pointers appear as null or set rather than as addresses, which lets the lines be compared as
    // fixed text. Refused calls get a line too.
    const std::vector<std::string> expected = {
        "TAV_Init -> 0",
        "TAV_GetVersion version=set -> 0 version=" + std::to_string(version),
        "TAV_GetCapabilities app=null type=0 len=0 -> 11 len=32",
        "TAV_GetCapabilities app=null type=0 len=32 -> 33",
        "TAV3_StartInstance app=\"say \\\"hi\\\"\\x0A\" callback=null context=set -> 0 instance=1",
        "TAV3_StopInstance instance=99 -> 34",
        "TAV_DoFWUpdate -> 5",
    };
    EXPECT_EQ(ReadLines(journal), expected);

    EXPECT_EQ(agent_.callCount("TAV_GetCapabilities"), 2u);
    EXPECT_EQ(agent_.callCount("TAV_DoFWUpdate"), 1u);
    EXPECT_EQ(agent_.callCount("TAV_GetOTP"), 0u);
    EXPECT_EQ(agent_.callCount(nullptr), 0u);
    agent_.reset();
    EXPECT_EQ(agent_.callCount("TAV_GetCapabilities"), 0u);
}

// The named export runs what is queued for the thread before its own work and
// outside the simulator's lock, so what runs may call the library again; other
// exports leave the queue alone.
TEST_F(AgentSimulatorTest, PumpingExportRunsQueuedWorkBeforeItsOwn) {
    const std::wstring journal = TempFile(L"pump-journal.txt");
    SetText(ZorSim::kJournal, journal);
    SetText(ZorSim::kPumpMessagesIn, L"TAV_Init");
    ZorTest::PostedWork posted;
    // Starts as kTavOk, so that work that never ran would fail the check below.
    TavStatus nested = kTavOk;
    ASSERT_TRUE(posted.Post([&] { nested = agent_.TAV_DeInit(); }));

    EXPECT_EQ(agent_.TAV_DoFWUpdate(), ZorSim::kStatusNotInitialised);
    EXPECT_EQ(posted.Pending(), 1u);
    // The queued TAV_DeInit runs first and finds no initialised device. Had it run after the
    // initialisation, it would have succeeded and the TAV_DoFWUpdate below would be refused.
    EXPECT_EQ(agent_.TAV_Init(), kTavOk);
    EXPECT_EQ(posted.Pending(), 0u);
    EXPECT_EQ(nested, ZorSim::kStatusNotInitialised);
    EXPECT_EQ(agent_.TAV_DoFWUpdate(), kTavOk);

    // TAV_DeInit stands before the TAV_Init it ran in, because TAV_Init does its own work and
    // writes its line after the queued work is done.
    const std::vector<std::string> expected = {"TAV_DoFWUpdate -> 32", "TAV_DeInit -> 32", "TAV_Init -> 0",
                                               "TAV_DoFWUpdate -> 0"};
    EXPECT_EQ(ReadLines(journal), expected);
}

TEST_F(AgentSimulatorTest, InstallReadsThePackageAndRecordsTheApplet) {
    const std::wstring package = TempFile(L"applet.vlet");
    {
        // The scope closes the file, so the bytes are written out before the simulator reads it.
        const UniqueCFile file(_wfopen(package.c_str(), L"wb"));
        ASSERT_TRUE(file);
        const std::string bytes(300, 'p');
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file.get()), bytes.size());
    }
    ASSERT_EQ(agent_.TAV_Init(), kTavOk);
    // Neither of the two states checked below, so the call has to write it.
    uint32_t state = 9;
    EXPECT_EQ(agent_.TAV_Install("A000", TempFilePath(L"missing.vlet").c_str()), ZorSim::kStatusPackageUnreadable);
    // Installed through TAV_InstallOTPS and removed through TAV_Uninstall: both pairs of exports
    // work on one record, so the TAV_UninstallOTPS after it finds nothing.
    EXPECT_EQ(agent_.TAV_InstallOTPS("A000", package.c_str()), kTavOk);
    ASSERT_EQ(agent_.TAV_GetOTPSStatus("A000", &state), kTavOk);
    EXPECT_EQ(state, 1u);
    EXPECT_EQ(agent_.TAV_Uninstall("A000"), kTavOk);
    EXPECT_EQ(agent_.TAV_UninstallOTPS("A000"), ZorSim::kStatusUnknownApplet);
    EXPECT_EQ(agent_.TAV_Uninstall(nullptr), ZorSim::kStatusInvalidArgument);
    // Asking about an applet that is gone is no error: the answer is kTavOk with state 0.
    ASSERT_EQ(agent_.TAV_GetOTPSStatus("A000", &state), kTavOk);
    EXPECT_EQ(state, 0u);
}

}  // namespace
