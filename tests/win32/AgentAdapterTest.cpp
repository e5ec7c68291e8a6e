// The agent adapter on the real loader and registry, against the simulated
// agent: which library it loads, the gate, the operation frame's codes and
// keys, length negotiation and the identity dispatch.
#include <windows.h>

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "SimulatorSettings.h"
#include "agent/CZORPluginTAV.h"
#include "framework/ExportedFunction.h"
#include "support/ChildMode.h"

namespace {

using namespace AgentTesting;
using OrvexWebAPI::AppIdentity;
using OrvexWebAPI::CZORPluginTAV;
using OrvexWebAPI::JSObject;

// One message type serves the send and receive calls in this file, so two cases differ by identity
// or length and not by type.
constexpr int32_t kSvpDataType = 600;

// GetModuleHandleW finds a module that is already loaded and takes no reference on it. An adapter
// must therefore be holding the library while the returned pointer is in use. Since it is the same
// module, a direct call here and a call through the adapter work on one simulator state: a session
// started here can be read through RecvData.
template <class Fn>
Fn SimulatorExport(const std::wstring& libraryPath, const char* name) {
    return OrvexWebAPI::ExportedFunction<Fn>(GetModuleHandleW(libraryPath.c_str()), name);
}

// Every operation of the adapter, with the export it gates on.
struct Operation {
    const char* name;
    // The export whose absence makes the operation answer 11, and whose call count must stay at
    // zero while the gate refuses.
    const char* exportName;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*run)(const CZORPluginTAV& agent, JSObject& result);
};

// The arguments are chosen so that the gate alone decides the answer. The lengths are 64, since a
// negative one has a code of its own (14, see CapabilityLengthIsNegotiated). StopInstance and
// RefuseStopInstance share one export, so the table has more rows than distinct exports.
const Operation kOperations[] = {
    {"Init", "TAV_Init", [](const CZORPluginTAV& a, JSObject& r) { a.Init(r); }},
    {"Deinit", "TAV_DeInit", [](const CZORPluginTAV& a, JSObject& r) { a.Deinit(r); }},
    {"GetVersion", "TAV_GetVersion", [](const CZORPluginTAV& a, JSObject& r) { a.GetVersion(r); }},
    {"GetCaps", "TAV_GetCapabilities", [](const CZORPluginTAV& a, JSObject& r) { a.GetCaps(nullptr, 0, 64, r); }},
    {"DoFWUpdate", "TAV_DoFWUpdate", [](const CZORPluginTAV& a, JSObject& r) { a.DoFWUpdate(r); }},
    {"RecvData", "TAV_ReceiveData",
     [](const CZORPluginTAV& a, JSObject& r) { a.RecvData(AppIdentity::Name("demo"), 1, kSvpDataType, 64, r); }},
    {"StartProvisioning", "TAV_StartProvisioning",
     [](const CZORPluginTAV& a, JSObject& r) { a.StartProvisioning(AppIdentity::Name("demo"), r); }},
    {"SendData", "TAV_SendData",
     [](const CZORPluginTAV& a, JSObject& r) { a.SendData(AppIdentity::Name("demo"), 1, kSvpDataType, {}, r); }},
    {"SendAndRecvData", "TAV_SendAndReceiveData",
     [](const CZORPluginTAV& a, JSObject& r) {
         a.SendAndRecvData(AppIdentity::Name("demo"), 1, kSvpDataType, {}, 64, r);
     }},
    {"ProcessSVP", "TAV_ProcessSVPMessage",
     [](const CZORPluginTAV& a, JSObject& r) { a.ProcessSVP("demo", 1, {}, r); }},
    {"GetSVP", "TAV_GetSVPMessage", [](const CZORPluginTAV& a, JSObject& r) { a.GetSVP("demo", 1, 64, r); }},
    {"EndProvisioning", "TAV_EndProvisioning",
     [](const CZORPluginTAV& a, JSObject& r) { a.EndProvisioning(AppIdentity::Name("demo"), 1, 64, {}, r); }},
    {"GetOTP", "TAV_GetOTP",
     [](const CZORPluginTAV& a, JSObject& r) { a.GetOTP(AppIdentity::Name("demo"), OrvexWebAPI::OtpRequest{}, r); }},
    {"StartInstance", "TAV3_StartInstance",
     [](const CZORPluginTAV& a, JSObject& r) { a.StartInstance("demo", nullptr, nullptr, r); }},
    {"StopInstance", "TAV3_StopInstance", [](const CZORPluginTAV& a, JSObject& r) { a.StopInstance(1, r); }},
    {"RefuseStopInstance", "TAV3_StopInstance",
     [](const CZORPluginTAV& a, JSObject& r) { a.RefuseStopInstance(1, r); }},
    {"RegisterCallback", "TAV_RegisterEventCb",
     [](const CZORPluginTAV& a, JSObject& r) { a.RegisterCallback("demo", nullptr, r); }},
    {"UnregisterCallback", "TAV_UnregisterEventCb",
     [](const CZORPluginTAV& a, JSObject& r) { a.UnregisterCallback("demo", r); }},
};

using AgentAdapterTest = AgentEnvironment;

TEST_F(AgentAdapterTest, LoadsThePrimaryLibraryElseTheFallback) {
    struct Case {
        const wchar_t* install;
        // Trailing backslashes, spaces and tabs must not change the folder: with two backslashes,
        // a space, a tab, a backslash and a space appended, tav.dll is still loaded from the plain
        // folder.
        const wchar_t* folderSuffix;  // appended to the registry value
        bool loaded;
        bool fallback;
        const wchar_t* loadedFile;
    } const cases[] = {
        {L"primary", L"", true, false, L"tav.dll"},        {L"fallback", L"", true, true, L"otpTav.dll"},
        {L"both", L"", true, false, L"tav.dll"},           {L"both", L"\\", true, false, L"tav.dll"},
        {L"both", L"\\\\ \t\\ ", true, false, L"tav.dll"}, {L"missing", L"", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.install) + L" [" + c.folderSuffix + L"]");
        const std::wstring folder = SimulatorPath(std::wstring(L"installs\\") + c.install);
        installFolder_.SetText(folder + c.folderSuffix);
        // The library is chosen during construction, so the registry value has to be written
        // first. The adapter dies at the end of the iteration, which unloads its library before
        // the next case looks for one.
        const CZORPluginTAV agent("win32-ie");
        EXPECT_EQ(agent.LibraryLoaded(), c.loaded);
        EXPECT_EQ(agent.UsesFallbackLibrary(), c.fallback);
        EXPECT_EQ(agent.PlatformTag(), "win32-ie");
        // The export table follows the library: with "missing" there is no module and the pointer
        // stays null.
        EXPECT_EQ(agent.Exports().TAV_Init != nullptr, c.loaded);
        if (c.loadedFile != nullptr) {
            // Looking the module up by its full path checks the folder as well as the file name,
            // so a tav.dll loaded from elsewhere would not pass.
            EXPECT_NE(GetModuleHandleW((folder + L"\\" + c.loadedFile).c_str()), nullptr);
        }
    }
}

TEST_F(AgentAdapterTest, ReleasesTheLibraryWithTheAdapter) {
    const std::wstring library = UseInstall(L"primary");
    {
        const CZORPluginTAV agent("win32-ie");
        // Guards the last check of the test: a library that was not loaded in the first place
        // would also give a null handle there.
        ASSERT_NE(GetModuleHandleW(library.c_str()), nullptr);
    }
    // The handle becomes null when the last reference in the process is gone, so this holds just
    // while no other code in the test process keeps the same library loaded.
    EXPECT_EQ(GetModuleHandleW(library.c_str()), nullptr);
}

// Each candidate path must fit 255 units; a cut one is not tried, although
// the loader would add ".dll" to a name cut just before its extension.
TEST_F(AgentAdapterTest, LibraryPathMustFitItsBound) {
    wchar_t temp[MAX_PATH];
    // The returned length leaves out the terminating null, and the path ends in a backslash, so a
    // folder name can be appended directly.
    const size_t tempLength = GetTempPathW(MAX_PATH, temp);
    struct Case {
        // 255 is the last length that fits and 256 the first that does not. At 259 a cut to 255
        // units would drop exactly the four of ".dll" and leave a name ending in "otpTav", which
        // the loader would complete again.
        size_t pathUnits;  // folder, separator and "otpTav.dll"
        bool loaded;
    } const cases[] = {{255, true}, {256, false}, {259, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathUnits);
        // The separator and the file name take 11 units, so a path of 255 leaves 244 for the
        // folder.
        const size_t folderUnits = c.pathUnits - std::wcslen(L"\\otpTav.dll");
        // The subtraction is unsigned, so the temp path has to be shorter than the folder wanted.
        TempFolder folder(std::wstring(folderUnits - tempLength, L'f'));
        // The cases mean nothing if the folder does not have the exact length, so a mismatch ends
        // the test here.
        ASSERT_EQ(folder.path().size(), folderUnits);
        // The folder gets the fallback library alone, which makes the longer of the two candidate
        // paths decide. The one with "tav.dll" is three units shorter and would still fit at 256.
        folder.CopySimulator(L"otpTav.dll", L"otpTav.dll");
        installFolder_.SetText(folder.path());
        const CZORPluginTAV agent("win32-ie");
        EXPECT_EQ(agent.LibraryLoaded(), c.loaded);
    }
}

TEST_F(AgentAdapterTest, WithoutLibraryEveryOperationAnswers10) {
    struct Case {
        const char* label;
        // False removes the registry value altogether; true points it at a folder that holds no
        // library.
        bool hasSetting;
        const wchar_t* install;
    } const cases[] = {{"no FILELOCALE", false, L""}, {"empty folder", true, L"missing"}};
    for (const Case& c : cases) {
        if (c.hasSetting) {
            UseInstall(c.install);
        } else {
            installFolder_.Remove();
        }
        const CZORPluginTAV agent("win32-ie");
        // Without this check, a library found by accident would show up as a long list of wrong
        // codes instead of one clear failure.
        ASSERT_FALSE(agent.LibraryLoaded());
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(c.label) + " " + op.name);
            JSObject result;
            op.run(agent, result);
            EXPECT_EQ(IntOf(result, "pluginRetCode"), 10);
            // 10 is the fnRetCode seen throughout this file when the agent was not called.
            // pluginRetCode gives the reason, which here happens to be 10 as well.
            EXPECT_EQ(IntOf(result, "fnRetCode"), 10);
        }
    }
}

TEST_F(AgentAdapterTest, LibraryWithOnlyInitAnswers11ForEverythingElse) {
    const std::wstring library = UseInstall(L"init-only");
    const CZORPluginTAV agent("win32-ie");
    // The library counts as loaded although nearly all its exports are absent; a missing export is
    // answered per operation and not at load time.
    ASSERT_TRUE(agent.LibraryLoaded());
    for (const Operation& op : kOperations) {
        SCOPED_TRACE(op.name);
        JSObject result;
        op.run(agent, result);
        // Compared as a std::string because == on two char pointers would compare addresses.
        const bool isInit = std::string(op.exportName) == "TAV_Init";
        EXPECT_EQ(IntOf(result, "pluginRetCode"), isInit ? 0 : 11);
        EXPECT_EQ(IntOf(result, "fnRetCode"), isInit ? 0 : 10);
    }
    // One row of the table gates on TAV_Init, so one call is expected. This also shows that the
    // simulator's counter works, which the zero counts in other tests rely on.
    EXPECT_EQ(SimulatorCallCount(library, "TAV_Init"), 1u);
}

TEST_F(AgentAdapterTest, OverdueUpdateRefusesEveryOperationWithoutCallingTheAgent) {
    struct Case {
        const char* label;
        bool removeFile;
        // 172800 seconds are 48 hours. In the case without a file the value is not used.
        int64_t secondsAgo;
    } const cases[] = {{"no last-update file", true, 0}, {"two days old", false, 172800}};
    const std::wstring library = UseInstall(L"primary");
    for (const Case& c : cases) {
        if (c.removeFile) {
            lastUpdate_.Remove();
        } else {
            lastUpdate_.WriteSecondsAgo(c.secondsAgo);
        }
        const CZORPluginTAV agent("win32-ie");
        // With the library present, the answer 17 can come from the update gate and not from a
        // failed load, which would give 10.
        ASSERT_TRUE(agent.LibraryLoaded());
        for (const Operation& op : kOperations) {
            SCOPED_TRACE(std::string(c.label) + " " + op.name);
            JSObject result;
            op.run(agent, result);
            EXPECT_EQ(IntOf(result, "pluginRetCode"), 17);
            EXPECT_EQ(IntOf(result, "fnRetCode"), 10);
            // Read while the adapter is still alive, since the counter belongs to the loaded
            // library. A refusal that came after the call would have the right codes but fail
            // here.
            EXPECT_EQ(SimulatorCallCount(library, op.exportName), 0u);
        }
    }
}

TEST_F(AgentAdapterTest, CapabilityLengthIsNegotiated) {
    const std::wstring library = UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    const auto capabilities = SimulatorExport<TAV_GetCapabilitiesFn>(library, "TAV_GetCapabilities");
    ASSERT_NE(capabilities, nullptr);
    uint16_t needed = 0;
    // The first direct call passes no buffer and learns the record's length; the second fetches
    // the record. Both bypass the adapter, so the expected values do not depend on the code under
    // test.
    ASSERT_EQ(capabilities(nullptr, 0, &needed, nullptr), kTavBufferTooSmall);
    std::vector<uint8_t> record(needed);
    ASSERT_EQ(capabilities(nullptr, 0, &needed, record.data()), kTavOk);
    // The two direct calls above have been counted too, so the cases measure from this baseline
    // and not from zero.
    const uint32_t callsBefore = SimulatorCallCount(library, "TAV_GetCapabilities");

    struct Case {
        // The agent takes its length as 16 bits, so it sees the value modulo 65536. 65536 becomes
        // 0 and is too small, while 65536 + needed becomes needed and succeeds. Negative values
        // are refused with 14 before the agent is called.
        int32_t expected;
        int32_t pluginRetCode;
        int32_t fnRetCode;
        bool agentCalled;
    } const cases[] = {
        {0, 0, 11, true},
        {needed - 1, 0, 11, true},
        {needed, 0, 0, true},
        {65536, 0, 11, true},          // the agent is told 0
        {65536 + needed, 0, 0, true},  // ... and here the record's length
        {-1, 14, 10, false},
        {INT_MIN, 14, 10, false},
    };
    // A running total: it grows by one in the cases that reach the agent and must stand still in
    // the two negative ones.
    uint32_t calls = callsBefore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        JSObject result;
        agent.GetCaps(nullptr, 0, c.expected, result);
        EXPECT_EQ(IntOf(result, "pluginRetCode"), c.pluginRetCode);
        EXPECT_EQ(IntOf(result, "fnRetCode"), c.fnRetCode);
        // A result carries either the required length (code 11) or the data (code 0), and neither
        // of them when the agent was not called.
        EXPECT_EQ(result.HasProperty("requiredDataLen"), c.fnRetCode == 11);
        EXPECT_EQ(result.HasProperty("b64Data"), c.fnRetCode == 0);
        if (c.fnRetCode == 11) {
            EXPECT_EQ(IntOf(result, "requiredDataLen"), needed);
        }
        if (c.fnRetCode == 0) {
            EXPECT_EQ(DecodedOf(result, "b64Data"), record);
        }
        if (c.agentCalled) ++calls;
        EXPECT_EQ(SimulatorCallCount(library, "TAV_GetCapabilities"), calls);
    }
}

TEST_F(AgentAdapterTest, CapabilitiesFallBackToTheOtpExport) {
    struct Case {
        const wchar_t* install;
        const char* used;
    } const cases[] = {{L"primary", "TAV_GetCapabilities"},
                       {L"otpcaps-only", "TAV_GetOTPCapabilities"},
                       {L"fallbacks-only", "TAV_GetOTPCapabilities"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.install);
        const std::wstring library = UseInstall(c.install);
        const CZORPluginTAV agent("win32-ie");
        JSObject result;
        // A length of 0 asks for the size. The answer goes into the second call, as a caller of
        // this interface would do it.
        agent.GetCaps("demo", 1, 0, result);
        EXPECT_EQ(IntOf(result, "pluginRetCode"), 0);
        EXPECT_EQ(IntOf(result, "fnRetCode"), 11);
        JSObject second;
        agent.GetCaps("demo", 1, IntOf(result, "requiredDataLen"), second);
        EXPECT_EQ(IntOf(second, "fnRetCode"), 0);
        EXPECT_FALSE(DecodedOf(second, "b64Data").empty());
        // Both the question and the fetch must have gone to the named export.
        EXPECT_EQ(SimulatorCallCount(library, c.used), 2u);
    }
}

TEST_F(AgentAdapterTest, VersionOnlyWithSuccess) {
    UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    JSObject version;
    agent.GetVersion(version);
    EXPECT_EQ(IntOf(version, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(version, "fnRetCode"), 0);
    // Just the low byte is compared; the rest of the version number is left open.
    EXPECT_EQ(IntOf(version, "version") & 0xFF, 3);

    // The setting is changed after the adapter was built and still takes effect, so the simulator
    // looks at it when the export is called.
    simulator_.SetText(ZorSim::kFailExport, L"TAV_GetVersion");
    JSObject refused;
    agent.GetVersion(refused);
    // The plugin code stays 0 because the agent was reached; its refusal appears in fnRetCode, and
    // no version property is added.
    EXPECT_EQ(IntOf(refused, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(refused, "fnRetCode"), static_cast<int32_t>(ZorSim::kDefaultFailStatus));
    EXPECT_FALSE(refused.HasProperty("version"));
}

TEST_F(AgentAdapterTest, LifecycleCallsPassTheAgentsStatus) {
    UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    // The order of the steps is the test: the same DoFWUpdate answers 0x20 before Init and 0 after
    // it, and a second Deinit finds the device uninitialised again.
    struct Step {
        void (CZORPluginTAV::*run)(JSObject&) const;
        int32_t fnRetCode;
    } const steps[] = {
        {&CZORPluginTAV::DoFWUpdate, 0x20},  // not initialised yet
        {&CZORPluginTAV::Init, 0},          {&CZORPluginTAV::DoFWUpdate, 0},
        {&CZORPluginTAV::Deinit, 0},        {&CZORPluginTAV::Deinit, 0x20},
    };
    for (const Step& step : steps) {
        JSObject result;
        (agent.*step.run)(result);
        EXPECT_EQ(IntOf(result, "pluginRetCode"), 0);
        EXPECT_EQ(IntOf(result, "fnRetCode"), step.fnRetCode);
    }
}

TEST_F(AgentAdapterTest, InstancesStartAndStop) {
    UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);

    JSObject started;
    agent.StartInstance("demo", nullptr, nullptr, started);
    EXPECT_EQ(IntOf(started, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(started, "fnRetCode"), 0);
    const int32_t instance = IntOf(started, "instanceID");
    EXPECT_NE(instance, 0);

    JSObject stopped;
    // The identifier travels as a signed number in the result and as an unsigned one in the call;
    // casting back restores the same 32 bits.
    agent.StopInstance(static_cast<uint32_t>(instance), stopped);
    EXPECT_EQ(IntOf(stopped, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(stopped, "fnRetCode"), 0);
    EXPECT_EQ(IntOf(stopped, "instanceId"), instance);
    // The two operations spell the property differently: starting answers "instanceID", stopping
    // "instanceId". Script tells them apart by case, so the spelling must be kept.
    EXPECT_FALSE(stopped.HasProperty("instanceID"));

    JSObject again;
    agent.StopInstance(static_cast<uint32_t>(instance), again);
    EXPECT_EQ(IntOf(again, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(again, "fnRetCode"), 0x22);  // unknown instance
    // The identifier is echoed even when the agent does not know the instance.
    EXPECT_EQ(IntOf(again, "instanceId"), instance);
}

// The test checks status codes and not events, so a function with the agent's signature and
// calling convention and an empty body will do.
void TAV_API IgnoreEvent(const char*, uint32_t, const uint8_t*, uint8_t) {}

TEST_F(AgentAdapterTest, SecondGenerationCallbacksRegisterPerName) {
    UseInstall(L"primary");
    // Set before the adapter is built and initialised, so that both deal with a second generation
    // agent from the start.
    simulator_.SetDword(ZorSim::kGeneration, 2);
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    struct Step {
        // The same name is used throughout, so the steps build on one another: the second
        // registration finds the name taken (0x24), and the second removal finds it gone (0x25).
        bool registering;
        int32_t fnRetCode;
    } const steps[] = {{true, 0}, {true, 0x24}, {false, 0}, {false, 0x25}};
    for (const Step& step : steps) {
        JSObject result;
        if (step.registering) {
            agent.RegisterCallback("demo", IgnoreEvent, result);
        } else {
            agent.UnregisterCallback("demo", result);
        }
        EXPECT_EQ(IntOf(result, "pluginRetCode"), 0);
        EXPECT_EQ(IntOf(result, "fnRetCode"), step.fnRetCode);
    }
}

// RecvData as the worked example of an operation of both generations.
TEST_F(AgentAdapterTest, ReceiveDispatchesByIdentity) {
    // Each case asks for the length, then fetches the message, and checks by call count which
    // generation's export was used.
    struct Case {
        const wchar_t* install;
        bool byInstance;
        int32_t pluginRetCode;
        const char* called;  // the export that must have answered, or null
    } const cases[] = {
        {L"primary", false, 0, "TAV_ReceiveData"},
        {L"primary", true, 0, "TAV3_ReceiveData"},
        {L"no-tav3-receive", true, 11, nullptr},
        {L"no-tav2-receive", true, 11, nullptr},  // gated on the TAV_ export first
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.install) + (c.byInstance ? L" by instance" : L" by name"));
        const std::wstring library = UseInstall(c.install);
        const CZORPluginTAV agent("win32-ie");
        JSObject init;
        agent.Init(init);
        int32_t session = 0;
        AppIdentity app = AppIdentity::Name("demo");
        if (c.byInstance) {
            JSObject started;
            agent.StartInstance("demo", nullptr, nullptr, started);
            const auto instance = static_cast<uint32_t>(IntOf(started, "instanceID"));
            // The session is started on the simulator directly, so that the adapter's own
            // provisioning call has no part in the outcome. It must belong to the same instance
            // that RecvData is given below.
            ASSERT_EQ(SimulatorExport<TAV3_StartProvisioningFn>(library, "TAV3_StartProvisioning")(instance, &session),
                      kTavOk);
            app = AppIdentity::Instance(instance);
        } else {
            ASSERT_EQ(SimulatorExport<TAV_StartProvisioningFn>(library, "TAV_StartProvisioning")("demo", &session),
                      kTavOk);
        }
        JSObject asked;
        agent.RecvData(app, session, kSvpDataType, 0, asked);
        EXPECT_EQ(IntOf(asked, "pluginRetCode"), c.pluginRetCode);
        if (c.called == nullptr) {
            EXPECT_EQ(IntOf(asked, "fnRetCode"), 10);
            EXPECT_FALSE(asked.HasProperty("requiredDataLen"));
            // In "no-tav2-receive" this export exists but must stay unused, because the missing
            // TAV_ export already ends the operation.
            EXPECT_EQ(SimulatorCallCount(library, "TAV3_ReceiveData"), 0u);
            // No length was answered, so there is nothing to fetch.
            continue;
        }
        ASSERT_EQ(IntOf(asked, "fnRetCode"), 11);
        JSObject received;
        agent.RecvData(app, session, kSvpDataType, IntOf(asked, "requiredDataLen"), received);
        EXPECT_EQ(IntOf(received, "fnRetCode"), 0);
        const std::vector<uint8_t> message = DecodedOf(received, "b64Data");
        ASSERT_EQ(message.size(), static_cast<size_t>(IntOf(asked, "requiredDataLen")));
        EXPECT_EQ(std::string(message.begin(), message.begin() + 4), "ZSIM");
        // One call for the length and one for the message.
        EXPECT_EQ(SimulatorCallCount(library, c.called), 2u);
    }
}

TEST_F(AgentAdapterTest, IdentityOfNeitherKindCallsNothing) {
    const std::wstring library = UseInstall(L"primary");
    const CZORPluginTAV agent("win32-ie");
    JSObject result;
    agent.RecvData(AppIdentity(), 1, kSvpDataType, 16, result);
    // The gate passes, hence 0 here. With no name and no instance to choose an export by,
    // fnRetCode stays at 10.
    EXPECT_EQ(IntOf(result, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(result, "fnRetCode"), 10);
    // Both counts are unsigned, so a sum of zero shows that neither export was called.
    EXPECT_EQ(SimulatorCallCount(library, "TAV_ReceiveData") + SimulatorCallCount(library, "TAV3_ReceiveData"), 0u);
}

// Run in a process of its own, under a debugger that collects its debug output.
ZOR_CHILD_MODE(AgentOperationLines) {
    // The settings are those the parent test wrote before starting this process. The results are
    // not checked here; the parent judges the run by the lines it printed.
    const CZORPluginTAV agent("win32-ie");
    JSObject init;
    agent.Init(init);
    JSObject capabilities;
    // A length of 0 makes the agent answer 11, which gives the log a line whose two codes differ:
    // "GetCaps:0, 11".
    agent.GetCaps(nullptr, 0, 0, capabilities);
    JSObject deinit;
    agent.Deinit(deinit);
    return 0;
}

TEST_F(AgentAdapterTest, OperationsLogEntryAndOutcomeWhenTheSwitchIsOn) {
    // An operation writes its name on entry and "name:pluginRetCode, fnRetCode" at the end. Init
    // adds the version line between the two, also when it is refused, as the other two lists show.
    const std::vector<std::string> withLibrary = {"Init\n",          "Running Orvex ZOR Plugin version: : 5.0.5\n",
                                                  "Init:0, 0\n",     "GetCaps\n",
                                                  "GetCaps:0, 11\n", "Deinit\n",
                                                  "Deinit:0, 0\n"};
    const std::vector<std::string> withoutLibrary = {"Init\n",           "Running Orvex ZOR Plugin version: : 5.0.5\n",
                                                     "Init:10, 10\n",    "GetCaps\n",
                                                     "GetCaps:10, 10\n", "Deinit\n",
                                                     "Deinit:10, 10\n"};
    const std::vector<std::string> overdue = {"Init\n",           "Running Orvex ZOR Plugin version: : 5.0.5\n",
                                              "Init:17, 10\n",    "GetCaps\n",
                                              "GetCaps:17, 10\n", "Deinit\n",
                                              "Deinit:17, 10\n"};
    struct Case {
        const char* label;
        // No value removes the setting. 1 and 7 both turn the lines on; 0 and 0xFFFFFFFF, which is
        // -1 as a signed number, leave them off.
        std::optional<DWORD> logLevel;
        bool library;
        bool updateOverdue;
        const std::vector<std::string>* lines;  // null: none
    } const cases[] = {
        {"switch 1", 1, true, false, &withLibrary},
        {"switch 7, no library", 7, false, false, &withoutLibrary},
        {"switch 1, update overdue", 1, true, true, &overdue},
        {"switch 0", 0, true, false, nullptr},
        {"switch negative", 0xFFFFFFFF, true, false, nullptr},
        {"no switch", std::nullopt, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.logLevel) {
            logLevel_.SetDword(*c.logLevel);
        } else {
            logLevel_.Remove();
        }
        if (c.library) {
            UseInstall(L"primary");
        } else {
            installFolder_.Remove();
        }
        // Three days, or 259200 seconds, is overdue; one minute is not.
        lastUpdate_.WriteSecondsAgo(c.updateOverdue ? 3 * 86400 : 60);

        // The child is started after the settings of the case are in place, since it builds its
        // adapter from them.
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("AgentOperationLines");
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timedOut);
        // The thread number in the prefix is that of the child's main thread, so it is known just
        // after the run.
        const std::string prefix = "[" + std::to_string(run.mainThreadId) + "] [pTAV] ";
        std::vector<std::string> expected;
        if (c.lines != nullptr) {
            for (const std::string& line : *c.lines) expected.push_back(prefix + line);
        }
        // Comparing the whole list also catches extra lines and a changed order.
        EXPECT_EQ(run.Texts(), expected);
    }
}

}  // namespace
