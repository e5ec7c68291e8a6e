// The agent's scriptable methods on the control, against the simulated agent:
// the process-wide initialisation count, the generation test and the
// application instances.
#include <windows.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "SimulatorSettings.h"
#include "control/AgentInitCounter.h"
#include "control/zorPlugin.h"
#include "framework/Owners.h"
#include "support/ChildMode.h"
#include "support/DispatchProperty.h"
#include "support/PostedWork.h"

namespace {

using namespace AgentTesting;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::AgentInitCount;
using OrvexWebAPI::AppIdentity;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::JSObject;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueModule;
using OrvexWebAPI::UniqueVariant;

// One control made as the class object makes it.
struct Control {
    // EXPECT is used because a constructor cannot return from a fatal ASSERT. When the creation
    // fails, the check is recorded and plugin stays null, so a later call through it would crash.
    Control() {
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin.GetAddressOf())));
    }
    // The downcast holds because the constructor got the pointer from CzorPlugin::CreateInstance.
    // The reference is usable only as long as plugin keeps the object alive. Tests use it to reach
    // C++ methods that are not called through IzorPlugin here.
    CzorPlugin& object() const { return *static_cast<CzorPlugin*>(plugin.Get()); }
    IzorPlugin* operator->() const { return plugin.Get(); }

    // The reference held here ends with the Control, so the end of a block stands for a page
    // releasing its control. Several tests depend on that moment, because the release gives back
    // the initialisations still held.
    ComPtr<IzorPlugin> plugin;
};

// A result as script receives it.
class Answer {
public:
    // Handed to a method as its result argument. The tests take a new Answer for each call, so a
    // value from an earlier call cannot pass for a new one.
    VARIANT* put() { return value_.get(); }
    // False means that the property could not be read. A result that is no object also gives
    // false, but Read has then already failed the test, so an absence check cannot pass by
    // accident.
    bool Has(const wchar_t* name) {
        UniqueVariant value;
        return SUCCEEDED(Read(name, value));
    }
    // The type is checked before the union is read. For any type other than VT_I4 the answer is
    // -12345, a value no test expects, so the caller's comparison fails too instead of using the
    // bits of another union member.
    LONG Int(const wchar_t* name) {
        UniqueVariant value;
        EXPECT_HRESULT_SUCCEEDED(Read(name, value)) << name;
        EXPECT_EQ(value->vt, VT_I4) << name;
        return value->vt == VT_I4 ? value->lVal : -12345;
    }

private:
    // A result that is no object fails the check instead of crashing the program.
    HRESULT Read(const wchar_t* name, UniqueVariant& value) {
        EXPECT_EQ(value_->vt, VT_DISPATCH) << name;
        if (value_->vt != VT_DISPATCH || value_->pdispVal == nullptr) return E_POINTER;
        return ZorTest::ReadProperty(value_->pdispVal, name, value);
    }
    UniqueVariant value_;
};

// The order is the plugin's own code first, then the code of the function called. An agent refusal
// shows as 0 and a status, for example 0 and 0x20, while a missing agent shows as 10 and 10.
void ExpectCodes(Answer& answer, LONG pluginRetCode, LONG fnRetCode) {
    EXPECT_EQ(answer.Int(L"pluginRetCode"), pluginRetCode);
    EXPECT_EQ(answer.Int(L"fnRetCode"), fnRetCode);
}

// Returns fnRetCode unchecked so that a test can expect the agent to refuse. The plugin's code
// must be 0 here, so the case without an installed agent calls tavInit directly instead.
LONG Init(const Control& control) {
    Answer answer;
    EXPECT_HRESULT_SUCCEEDED(control->tavInit(answer.put()));
    EXPECT_EQ(answer.Int(L"pluginRetCode"), 0);
    return answer.Int(L"fnRetCode");
}

// Expects 0 and 0 whether or not the control holds an initialisation, and also when the agent
// refuses the deinitialisation. What really happened shows in AgentInitCount and in the
// simulator's call counts.
void DeInit(const Control& control) {
    Answer answer;
    EXPECT_HRESULT_SUCCEEDED(control->tavDeInit(answer.put()));
    ExpectCodes(answer, 0, 0);
}

// The simulated device refuses a firmware update while it is not initialised.
bool AgentInitialised(const Control& control) {
    // tavDoFWUpdate serves as a probe, because it leaves the initialisation count alone. Any code
    // other than 0 is taken as not initialised, so a failure set for another export does not
    // disturb it.
    Answer answer;
    EXPECT_HRESULT_SUCCEEDED(control->tavDoFWUpdate(answer.put()));
    return answer.Int(L"fnRetCode") == 0;
}

// The count is shared by the whole process: every test must leave it at 0.
class AgentMethodsTest : public AgentEnvironment {
protected:
    // The base class is set up first, since UseInstall works on the environment it prepares. COM
    // must be initialised on this thread before a test body makes its controls. The returned path
    // is kept to find the simulator's counters.
    void SetUp() override {
        AgentEnvironment::SetUp();
        ASSERT_HRESULT_SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        library_ = UseInstall(L"primary");
    }
    // Runs after the test body has ended, so its local controls are already released and have
    // given back what they held. The count is checked then, and COM is closed only after the last
    // control is gone.
    void TearDown() override {
        EXPECT_EQ(AgentInitCount(), 0);
        CoUninitialize();
    }
    // The number covers all calls since the simulator's library was loaded, made by any control.
    // Tests that go through several cases with the library kept loaded therefore compare
    // differences.
    uint32_t Calls(const char* exportName) const { return SimulatorCallCount(library_, exportName); }

    std::wstring library_;
};

TEST_F(AgentMethodsTest, OnlyTheLastDeInitDeinitialisesTheAgent) {
    const Control control;
    // The expected values are totals after the step. Both initialisations reach the agent, but of
    // the three deinitialisations only the one that takes the count from 1 to 0 does. The last
    // step finds nothing held and changes nothing.
    struct Step {
        bool init;
        int32_t count;
        uint32_t agentInits;
        uint32_t agentDeInits;
    } const steps[] = {
        {true, 1, 1, 0}, {true, 2, 2, 0}, {false, 1, 2, 0}, {false, 0, 2, 1}, {false, 0, 2, 1},
    };
    for (const Step& step : steps) {
        if (step.init) {
            EXPECT_EQ(Init(control), 0);
        } else {
            DeInit(control);
        }
        EXPECT_EQ(AgentInitCount(), step.count);
        EXPECT_EQ(Calls("TAV_Init"), step.agentInits);
        EXPECT_EQ(Calls("TAV_DeInit"), step.agentDeInits);
    }
}

// Run in a child process by CountIsLoggedAfterEachCall, which compares the debug strings it
// writes. The sequence of calls here and the lines expected there must be changed together.
ZOR_CHILD_MODE(AgentCountLines) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    {
        // The inner block releases the control before CoUninitialize, since a COM object must not
        // outlive the apartment it was made in.
        const Control control;
        Init(control);
        Init(control);
        DeInit(control);
        DeInit(control);
        // One more than was initialised: the count stays at 0, and the call is still logged, as a
        // second "DeInit-0".
        DeInit(control);
    }
    CoUninitialize();
    return 0;
}

ZOR_CHILD_MODE(AgentCountLinesOfTwoControls) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    {
        const Control a;
        // Not const, unlike the other control, because its plugin pointer is reset below while the
        // block is still running.
        Control b;
        Init(a);
        Init(b);
        DeInit(a);
        DeInit(a);
        Init(b);
        Init(b);
        // At this point b holds three and a holds none. The release takes the count from 3 to 0 in
        // one step and logs one line, "DeInit-0", not one for each initialisation.
        b.plugin.Reset();
    }
    CoUninitialize();
    return 0;
}

TEST_F(AgentMethodsTest, CountIsLoggedAfterEachCall) {
    struct Case {
        const char* mode;
        std::vector<std::string> lines;
    } const cases[] = {
        {"AgentCountLines", {"Init-1\n", "Init-2\n", "DeInit-1\n", "DeInit-0\n", "DeInit-0\n"}},
        // A's second tavDeInit gives back nothing; B's release gives back its three.
        {"AgentCountLinesOfTwoControls",
         {"Init-1\n", "Init-2\n", "DeInit-1\n", "DeInit-1\n", "Init-2\n", "Init-3\n", "DeInit-0\n"}},
    };
    // Set before the children start, so that they find the level when they run and write the count
    // lines.
    logLevel_.SetDword(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode(c.mode);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0u);
        // The prefix carries the child's main thread identifier, so a count logged from another
        // thread would not match and its line would be missing from the comparison.
        const std::string prefix = "[" + std::to_string(run.mainThreadId) + "] [pPlugin-refcount] ";
        std::vector<std::string> lines;
        // Other debug strings of the child are skipped. The matching ones keep their order, and
        // the comparison below also fails on an extra line.
        for (const std::string& text : run.Texts()) {
            if (text.compare(0, prefix.size(), prefix) == 0) lines.push_back(text.substr(prefix.size()));
        }
        EXPECT_EQ(lines, c.lines);
    }
}

TEST_F(AgentMethodsTest, ControlsShareTheCount) {
    const Control a;
    const Control b;
    ASSERT_EQ(Init(a), 0);
    ASSERT_EQ(Init(b), 0);
    EXPECT_EQ(AgentInitCount(), 2);
    // Takes the count from 2 to 1, so the agent is left initialised for b. Only the next call,
    // from 1 to 0, reaches TAV_DeInit.
    DeInit(a);
    EXPECT_EQ(AgentInitCount(), 1);
    EXPECT_EQ(Calls("TAV_DeInit"), 0u);
    DeInit(b);
    EXPECT_EQ(AgentInitCount(), 0);
    EXPECT_EQ(Calls("TAV_DeInit"), 1u);
}

// The last holder deinitialises only in a control that initialised the agent.
TEST_F(AgentMethodsTest, LastDeInitOfAnotherControlChangesNothing) {
    const Control owner;
    const Control other;
    ASSERT_EQ(Init(owner), 0);
    // The count is 1, but that one belongs to owner. The call still answers 0 and 0, as DeInit
    // checks, and neither the count nor the agent changes.
    DeInit(other);
    EXPECT_EQ(AgentInitCount(), 1);
    EXPECT_EQ(Calls("TAV_DeInit"), 0u);
    // Calls the C++ method directly with a null argument. The initialisation must be given back
    // all the same: the count goes from 1 to 0 and the agent is deinitialised.
    owner.object().TavDeInit(nullptr);
    EXPECT_EQ(AgentInitCount(), 0);
    EXPECT_EQ(Calls("TAV_DeInit"), 1u);
}

// Each control gives back only the initialisations it holds: a second
// tavDeInit of A must not take the agent from B, which still holds it.
TEST_F(AgentMethodsTest, EachControlGivesBackOnlyWhatItHolds) {
    const Control a;
    const Control b;
    // The rows run in order on the same two controls, so each one depends on those before it. In
    // the fourth row A holds none and the count stays at 1 for B. In the eighth the roles are
    // swapped, and B cannot take the 1 that A holds.
    struct Step {
        const char* label;
        const Control* control;
        bool init;
        int32_t count;
        uint32_t agentDeInits;
        bool agentInitialised;
    } const steps[] = {
        {"A tavInit", &a, true, 1, 0, true},
        {"B tavInit", &b, true, 2, 0, true},
        {"A tavDeInit", &a, false, 1, 0, true},
        {"A tavDeInit again", &a, false, 1, 0, true},
        {"B tavDeInit", &b, false, 0, 1, false},
        {"B tavDeInit again", &b, false, 0, 1, false},
        {"A tavInit afresh", &a, true, 1, 1, true},
        {"B tavDeInit holding none", &b, false, 1, 1, true},
        {"A tavDeInit afresh", &a, false, 0, 2, false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.label);
        if (step.init) {
            EXPECT_EQ(Init(*step.control), 0);
        } else {
            DeInit(*step.control);
        }
        EXPECT_EQ(AgentInitCount(), step.count);
        EXPECT_EQ(Calls("TAV_DeInit"), step.agentDeInits);
        // Asked through a whichever control acted, because the agent's state belongs to the
        // process and not to a control.
        EXPECT_EQ(AgentInitialised(a), step.agentInitialised);
    }
}

// A release gives back every initialisation the control holds: the agent is
// deinitialised exactly once, when the count empties, and a later control's
// tavInit and tavDeInit work as on a fresh page.
TEST_F(AgentMethodsTest, ReleaseGivesBackEveryInitialisationTheControlHolds) {
    const UniqueModule kept(LoadLibraryW(library_.c_str()));  // the counts outlive the controls
    ASSERT_TRUE(kept);
    // releasedHolds is what the released control holds at its end and otherHolds what the
    // surviving one holds. deInitsAtRelease is 1 only where the release empties the count: 3 + 0
    // falls to 0, but 3 + 1 falls to 1 and 0 + 2 stays at 2.
    struct Case {
        const char* label;
        int releasedHolds;
        int otherHolds;
        uint32_t deInitsAtRelease;
    } const cases[] = {
        {"the only holder", 3, 0, 1},
        {"another control holds one", 3, 1, 0},
        {"holding none", 0, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The library stays loaded through all cases, so its counter keeps growing. The checks
        // below use the difference from this value.
        const uint32_t deInitsBefore = Calls("TAV_DeInit");
        const Control other;
        for (int i = 0; i < c.otherHolds; ++i) ASSERT_EQ(Init(other), 0);
        {
            // Lives in a block of its own so that it is released at the closing brace, while other
            // still exists.
            const Control released;
            for (int i = 0; i < c.releasedHolds; ++i) ASSERT_EQ(Init(released), 0);
        }
        EXPECT_EQ(AgentInitCount(), c.otherHolds);
        EXPECT_EQ(Calls("TAV_DeInit") - deInitsBefore, c.deInitsAtRelease);
        EXPECT_EQ(AgentInitialised(other), c.otherHolds > 0);
        for (int i = 0; i < c.otherHolds; ++i) DeInit(other);
        EXPECT_EQ(AgentInitCount(), 0);
        // One deinitialisation in each case, but at different moments: in the first it came with
        // the release, in the other two with the last DeInit of other.
        EXPECT_EQ(Calls("TAV_DeInit") - deInitsBefore, 1u);

        // A control made after the count emptied must start the agent again. Its single tavInit
        // and tavDeInit add one more TAV_DeInit, which makes two for the case.
        const Control next;
        ASSERT_EQ(Init(next), 0);
        EXPECT_EQ(AgentInitCount(), 1);
        EXPECT_TRUE(AgentInitialised(next));
        DeInit(next);
        EXPECT_EQ(AgentInitCount(), 0);
        EXPECT_EQ(Calls("TAV_DeInit") - deInitsBefore, 2u);
        EXPECT_FALSE(AgentInitialised(next));
    }
}

TEST_F(AgentMethodsTest, FailedInitCountsNothing) {
    simulator_.SetText(ZorSim::kFailExport, L"TAV_Init");
    const Control control;
    // The agent's status passes through as fnRetCode, while Init checks that the plugin's own code
    // is 0. A refused initialisation is not held, so the DeInit that follows has nothing to give
    // back and does not call the agent.
    EXPECT_EQ(Init(control), static_cast<LONG>(ZorSim::kDefaultFailStatus));
    EXPECT_EQ(AgentInitCount(), 0);
    DeInit(control);
    EXPECT_EQ(Calls("TAV_DeInit"), 0u);

    installFolder_.Remove();
    const Control withoutAgent;
    Answer answer;
    // Called without the Init helper, which expects a pluginRetCode of 0. Here both codes are 10,
    // and the count must stay at 0.
    ASSERT_HRESULT_SUCCEEDED(withoutAgent->tavInit(answer.put()));
    ExpectCodes(answer, 10, 10);
    EXPECT_EQ(AgentInitCount(), 0);
}

TEST_F(AgentMethodsTest, FailedAgentDeinitialisationIsNotReported) {
    const Control control;
    ASSERT_EQ(Init(control), 0);
    // Set only after the initialisation succeeded. The agent's refusal is hidden from script,
    // which gets 0 and 0, and the initialisation counts as given back, so the count is 0 and not
    // left at 1.
    simulator_.SetText(ZorSim::kFailExport, L"TAV_DeInit");
    DeInit(control);
    EXPECT_EQ(Calls("TAV_DeInit"), 1u);
    EXPECT_EQ(AgentInitCount(), 0);
}

TEST_F(AgentMethodsTest, QueriesAnswerFromTheAgent) {
    const Control control;
    Answer version;
    ASSERT_HRESULT_SUCCEEDED(control->tavGetVersion(version.put()));
    ExpectCodes(version, 0, 0);
    EXPECT_EQ(version.Int(L"version") & 0xFF, 3);

    Answer asked;
    // The first of two calls: without a buffer length the agent answers 11 and the length it
    // needs. The second call passes that length back and gets the data.
    ASSERT_HRESULT_SUCCEEDED(control->tavGetCapabilities(nullptr, 0, 0, asked.put()));
    ExpectCodes(asked, 0, 11);
    EXPECT_FALSE(asked.Has(L"b64Data"));
    Answer capabilities;
    const UniqueBstr empty(SysAllocString(L""));
    ASSERT_HRESULT_SUCCEEDED(
        control->tavGetCapabilities(empty.get(), 0, asked.Int(L"requiredDataLen"), capabilities.put()));
    ExpectCodes(capabilities, 0, 0);
    EXPECT_TRUE(capabilities.Has(L"b64Data"));

    Answer update;
    ASSERT_HRESULT_SUCCEEDED(control->tavDoFWUpdate(update.put()));
    ExpectCodes(update, 0, 0x20);  // not initialised

    // With this setting gone the plugin refuses by itself with 17 and 10, before it asks the
    // agent. That is why TAV_GetVersion still stands at 1, from the first call of this test.
    lastUpdate_.Remove();
    Answer overdue;
    ASSERT_HRESULT_SUCCEEDED(control->tavGetVersion(overdue.put()));
    ExpectCodes(overdue, 17, 10);
    EXPECT_EQ(Calls("TAV_GetVersion"), 1u);
}

TEST_F(AgentMethodsTest, GenerationIsAskedUntilKnownAndForgottenWithThePage) {
    const Control control;
    CzorPlugin& plugin = control.object();
    simulator_.SetText(ZorSim::kFailExport, L"TAV_GetVersion");
    // A failed question answers false but is not remembered, so two tests make two calls to the
    // agent.
    EXPECT_FALSE(plugin.IsThirdGenerationAgent());
    EXPECT_FALSE(plugin.IsThirdGenerationAgent());
    EXPECT_EQ(Calls("TAV_GetVersion"), 2u);

    simulator_.SetText(ZorSim::kFailExport, L"");
    EXPECT_TRUE(plugin.IsThirdGenerationAgent());
    // The agent now reports another generation, but the control keeps the answer it has. The call
    // count stays at 3: two failures and one success.
    simulator_.SetDword(ZorSim::kGeneration, 2);
    EXPECT_TRUE(plugin.IsThirdGenerationAgent());
    EXPECT_EQ(Calls("TAV_GetVersion"), 3u);

    // Drops the remembered answer, so the next test asks the agent again and sees generation 2.
    plugin.ForgetAgentGeneration();
    EXPECT_FALSE(plugin.IsThirdGenerationAgent());
}

TEST_F(AgentMethodsTest, InstanceIsStartedOnceAndAgainAfterItsStop) {
    const Control control;
    CzorPlugin& plugin = control.object();
    ASSERT_EQ(Init(control), 0);

    JSObject first;
    const uint32_t instance = plugin.EnsureAppInstance("demo", first);
    EXPECT_EQ(IntOf(first, "pluginRetCode"), 0);
    EXPECT_EQ(IntOf(first, "fnRetCode"), 0);
    EXPECT_NE(instance, 0u);
    JSObject second;
    // The name already has an instance, so the same identifier comes back and TAV3_StartInstance
    // is not called a second time.
    EXPECT_EQ(plugin.EnsureAppInstance("demo", second), instance);
    EXPECT_EQ(IntOf(second, "pluginRetCode"), 0);
    EXPECT_EQ(Calls("TAV3_StartInstance"), 1u);

    const UniqueBstr demo(SysAllocString(L"demo"));
    const UniqueBstr never(SysAllocString(L"never"));
    // A name without an instance and a null name are no errors: the codes are 0 and 0 and the
    // identifier is 0. So 0 must not be a real instance, which the check after the first start
    // confirms.
    struct Lookup {
        BSTR name;
        LONG instanceId;
    } const lookups[] = {{demo.get(), static_cast<LONG>(instance)}, {never.get(), 0}, {nullptr, 0}};
    for (const Lookup& lookup : lookups) {
        Answer answer;
        ASSERT_HRESULT_SUCCEEDED(control->getInstanceID(lookup.name, answer.put()));
        ExpectCodes(answer, 0, 0);
        EXPECT_EQ(answer.Int(L"instanceID"), lookup.instanceId);
    }

    Answer unknown;
    // An identifier this control did not start. The plugin refuses it with 12 and 10 without
    // asking the agent, and still returns the identifier it was given.
    ASSERT_HRESULT_SUCCEEDED(control->tavStopInstance(static_cast<LONG>(instance + 100), unknown.put()));
    ExpectCodes(unknown, 12, 10);
    EXPECT_EQ(unknown.Int(L"instanceId"), static_cast<LONG>(instance + 100));
    EXPECT_EQ(Calls("TAV3_StopInstance"), 0u);
    simulator_.SetText(ZorSim::kFailExport, L"TAV3_StopInstance");
    Answer refused;
    ASSERT_HRESULT_SUCCEEDED(control->tavStopInstance(static_cast<LONG>(instance), refused.put()));
    ExpectCodes(refused, 0, static_cast<LONG>(ZorSim::kDefaultFailStatus));
    EXPECT_EQ(Calls("TAV3_StopInstance"), 1u);
    simulator_.SetText(ZorSim::kFailExport, L"");
    // After a refused stop the instance must stay on record. Otherwise the page could neither find
    // it nor try to stop it again, as it does next.
    Answer stillThere;
    ASSERT_HRESULT_SUCCEEDED(control->getInstanceID(demo.get(), stillThere.put()));
    EXPECT_EQ(stillThere.Int(L"instanceID"), static_cast<LONG>(instance));

    Answer stopped;
    ASSERT_HRESULT_SUCCEEDED(control->tavStopInstance(static_cast<LONG>(instance), stopped.put()));
    ExpectCodes(stopped, 0, 0);
    EXPECT_EQ(stopped.Int(L"instanceId"), static_cast<LONG>(instance));
    // The two answers spell the property differently: tavStopInstance gives "instanceId" and
    // getInstanceID gives "instanceID". Script tells them apart by case, so neither spelling may
    // change.
    EXPECT_FALSE(stopped.Has(L"instanceID"));
    Answer gone;
    ASSERT_HRESULT_SUCCEEDED(control->getInstanceID(demo.get(), gone.put()));
    EXPECT_EQ(gone.Int(L"instanceID"), 0);

    JSObject restarted;
    // The stop removed the name from the record, so this starts a second instance with a new
    // identifier. It is not stopped, and the DeInit below must clear it.
    const uint32_t next = plugin.EnsureAppInstance("demo", restarted);
    EXPECT_EQ(IntOf(restarted, "fnRetCode"), 0);
    EXPECT_NE(next, instance);
    EXPECT_EQ(Calls("TAV3_StartInstance"), 2u);
    DeInit(control);
    // The agent's instances end with it; none may be handed out again.
    EXPECT_TRUE(plugin.AppInstances().Empty());
}

// Pages of one browser process share the agent, and instance identifiers
// are small numbers: a control stops only the instances it started.
TEST_F(AgentMethodsTest, AControlCannotStopAnotherControlsInstance) {
    const Control a;
    const Control b;
    ASSERT_EQ(Init(a), 0);
    ASSERT_EQ(Init(b), 0);
    const UniqueBstr demo(SysAllocString(L"demo"));
    Answer started;
    // Starts the instance the way script does, as a side effect of provisioning. getInstanceID
    // then tells its identifier.
    ASSERT_HRESULT_SUCCEEDED(a->tavStartProvisioning(demo.get(), started.put()));
    ExpectCodes(started, 0, 0);
    Answer id;
    ASSERT_HRESULT_SUCCEEDED(a->getInstanceID(demo.get(), id.put()));
    const LONG instance = id.Int(L"instanceID");
    ASSERT_NE(instance, 0);

    Answer refused;
    // The identifier is valid in the agent, but b did not start it. The refusal is the same as for
    // an unknown identifier, and TAV3_StopInstance is not reached.
    ASSERT_HRESULT_SUCCEEDED(b->tavStopInstance(instance, refused.put()));
    ExpectCodes(refused, 12, 10);
    EXPECT_EQ(refused.Int(L"instanceId"), instance);
    EXPECT_EQ(Calls("TAV3_StopInstance"), 0u);

    Answer again;
    // Shows that the refused stop left a's record alone: provisioning finds the instance again,
    // and the number of starts stays at 1.
    ASSERT_HRESULT_SUCCEEDED(a->tavStartProvisioning(demo.get(), again.put()));
    ExpectCodes(again, 0, 0);
    EXPECT_EQ(Calls("TAV3_StartInstance"), 1u);
    Answer stopped;
    ASSERT_HRESULT_SUCCEEDED(a->tavStopInstance(instance, stopped.put()));
    ExpectCodes(stopped, 0, 0);
    EXPECT_EQ(Calls("TAV3_StopInstance"), 1u);
    DeInit(b);
    DeInit(a);
}

// The agent's instances end with its deinitialisation, and it numbers new
// ones from 1 again: an identifier kept by a control that never initialised
// the agent itself may then name a third control's instance.
class StaleInstanceTest : public AgentMethodsTest {
protected:
    // b starts an instance while a holds the agent; a gives the agent back;
    // c initialises it and gets an instance of the same identifier.
    void SetUp() override {
        AgentMethodsTest::SetUp();
        a_.emplace();
        b_.emplace();
        c_.emplace();
        ASSERT_EQ(Init(*a_), 0);
        Answer started;
        ASSERT_HRESULT_SUCCEEDED((*b_)->tavStartProvisioning(demo_.get(), started.put()));
        ExpectCodes(started, 0, 0);
        stale_ = InstanceOf(*b_);
        DeInit(*a_);
        ASSERT_EQ(Init(*c_), 0);
        ASSERT_TRUE(Provisions(*c_));
        ASSERT_EQ(InstanceOf(*c_), stale_);
        ASSERT_EQ(Calls("TAV3_StartInstance"), 2u);
    }
    void TearDown() override {
        if (c_) DeInit(*c_);
        a_.reset();
        b_.reset();
        c_.reset();
        AgentMethodsTest::TearDown();
    }
    LONG InstanceOf(const Control& control) {
        Answer answer;
        EXPECT_HRESULT_SUCCEEDED(control->getInstanceID(demo_.get(), answer.put()));
        ExpectCodes(answer, 0, 0);
        return answer.Int(L"instanceID");
    }
    // The agent answers 34 for a provisioning of an instance it no longer runs.
    bool Provisions(const Control& control) {
        Answer answer;
        EXPECT_HRESULT_SUCCEEDED(control->tavStartProvisioning(demo_.get(), answer.put()));
        return answer.Int(L"pluginRetCode") == 0 && answer.Int(L"fnRetCode") == 0;
    }

    // Made once COM is initialised, gone before it ends.
    std::optional<Control> a_;
    std::optional<Control> b_;
    std::optional<Control> c_;
    const UniqueBstr demo_{SysAllocString(L"demo")};
    LONG stale_ = 0;
};

TEST_F(StaleInstanceTest, IsForeignToTheControlThatKeptIt) {
    EXPECT_EQ(InstanceOf(*b_), 0);
    Answer refused;
    ASSERT_HRESULT_SUCCEEDED((*b_)->tavStopInstance(stale_, refused.put()));
    ExpectCodes(refused, 12, 10);
    EXPECT_EQ(refused.Int(L"instanceId"), stale_);
    EXPECT_EQ(Calls("TAV3_StopInstance"), 0u);
    EXPECT_TRUE(Provisions(*c_));
}

TEST_F(StaleInstanceTest, IsReplacedByANewInstance) {
    EXPECT_TRUE(Provisions(*b_));
    EXPECT_EQ(Calls("TAV3_StartInstance"), 3u);
    const LONG renewed = InstanceOf(*b_);
    EXPECT_NE(renewed, 0);
    EXPECT_NE(renewed, stale_);
    Answer stopped;
    ASSERT_HRESULT_SUCCEEDED((*b_)->tavStopInstance(renewed, stopped.put()));
    ExpectCodes(stopped, 0, 0);
    EXPECT_TRUE(Provisions(*c_));
}

TEST_F(StaleInstanceTest, IsNotStoppedWhenTheControlGoes) {
    b_.reset();
    EXPECT_EQ(Calls("TAV3_StopInstance"), 0u);
    EXPECT_TRUE(Provisions(*c_));
}

TEST_F(AgentMethodsTest, FailedStartLeavesNoInstance) {
    const Control control;
    CzorPlugin& plugin = control.object();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        JSObject result;
        // A failed start is not recorded, so the second attempt asks the agent again and the
        // number of calls follows attempt: 1, then 2.
        EXPECT_EQ(plugin.EnsureAppInstance("demo", result), 0u);  // the agent is not initialised
        EXPECT_EQ(IntOf(result, "pluginRetCode"), 0);
        EXPECT_EQ(IntOf(result, "fnRetCode"), 0x20);
        EXPECT_EQ(Calls("TAV3_StartInstance"), static_cast<uint32_t>(attempt));
    }
    EXPECT_TRUE(plugin.AppInstances().Empty());
}

// The frame of the methods that exist for both generations.
TEST_F(AgentMethodsTest, OperationGetsTheIdentityOfTheGeneration) {
    // called tells whether the operation runs at all, and byInstance whether it gets an instance
    // identifier or the name. Codes of -1 mark rows whose codes are not checked. The third
    // generation needs a name to start an instance, while the second passes on even a null one.
    struct Case {
        const char* label;
        DWORD generation;
        bool initialised;
        const char* appName;
        bool called;
        bool byInstance;
        int32_t pluginRetCode;
        int32_t fnRetCode;
    } const cases[] = {
        {"third generation", 3, true, "demo", true, true, 0, 0},
        {"third generation, start refused", 3, false, "demo", false, false, 0, 0x20},
        {"third generation, empty name", 3, true, "", false, false, 12, 0},
        {"third generation, no name", 3, true, nullptr, false, false, 12, 0},
        {"second generation", 2, true, "demo", true, false, -1, -1},
        {"second generation, no name", 2, true, nullptr, true, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        simulator_.SetDword(ZorSim::kGeneration, c.generation);
        // A new control for each case, because a control remembers the generation once it knows
        // it. Reusing one would carry generation 3 into the rows for generation 2.
        const Control control;
        if (c.initialised) {
            ASSERT_EQ(Init(control), 0);
        }
        const uint32_t startsBefore = Calls("TAV3_StartInstance");
        JSObject result;
        bool called = false;
        control.object().CallWithAppIdentity(c.appName, result, [&](const AppIdentity& app) {
            called = true;
            if (c.byInstance) {
                const auto* instance = std::get_if<AppIdentity::InstanceId>(&app.value());
                // A fatal check in a lambda leaves only the lambda. The test goes on, with called
                // already set to true.
                ASSERT_NE(instance, nullptr);
                EXPECT_NE(instance->value, 0u);
            } else {
                const auto* name = std::get_if<AppIdentity::AppName>(&app.value());
                ASSERT_NE(name, nullptr);
                EXPECT_EQ(name->text, c.appName);
            }
        });
        EXPECT_EQ(called, c.called);
        if (c.pluginRetCode >= 0) {
            EXPECT_EQ(IntOf(result, "pluginRetCode"), c.pluginRetCode);
            EXPECT_EQ(IntOf(result, "fnRetCode"), c.fnRetCode);
        }
        // A start is counted also when the agent refuses it, so the row with 0x20 expects 1 like
        // the successful one. Rows with an empty name, or of the second generation, expect 0.
        EXPECT_EQ(Calls("TAV3_StartInstance") - startsBefore, c.byInstance || c.fnRetCode == 0x20 ? 1u : 0u);
        if (c.initialised) DeInit(control);
    }
}

// ------------------------------------------------ calls made inside the agent

// A page whose agent runs the thread's messages inside one export (the
// simulator's PumpMessagesIn): work posted before the call runs inside it, as
// script or a release would under an agent that pumps messages.
struct NestedPage {
    using ResultMethod = decltype(&IzorPlugin::tavInit);

    // Posts a call of method on control; its codes become nested.
    void Post(const Control& control, ResultMethod method) {
        // The work keeps references to the page and the control, so both must still exist when it
        // runs. It runs when the thread's messages are next dispatched, which here happens inside
        // the pumping export.
        posted.Post([this, &control, method] {
            Answer answer;
            (control.plugin.Get()->*method)(answer.put());
            nested = std::to_string(answer.Int(L"pluginRetCode")) + "/" + std::to_string(answer.Int(L"fnRetCode"));
        });
    }

    Control a;
    Control b;
    // Declared after the controls and so destroyed before them, since members are destroyed in
    // reverse order.
    ZorTest::PostedWork posted;
    // Stays in the outcome if the posted work was not run, so a case whose export did not pump
    // fails instead of passing unnoticed.
    std::string nested = "not run";
};

// run is a plain function pointer, so the lambdas of the table capture nothing and get all their
// state through page. The parent uses pumpingExport and outcome, the child uses run.
struct NestedCase {
    const char* label;
    const wchar_t* pumpingExport;
    void (*run)(NestedPage& page);
    const char* outcome;
};

// The child finds its case by the index in this table. The outcomes are taken before the page is
// released, so a count of 1 is expected there.
const NestedCase kNestedCases[] = {
    {"another control's last tavDeInit inside tavInit", L"TAV_Init",
     [](NestedPage& page) {
         // Nothing is posted yet, so this TAV_Init runs no nested call. During the second one b
         // gives back the only initialisation, which costs one TAV_DeInit, and a must still end up
         // with an initialised agent.
         Init(page.b);
         page.Post(page.b, &IzorPlugin::tavDeInit);
         Init(page.a);
     },
     "nested 0/0; count 1; TAV_Init 2; TAV_DeInit 1; agent initialised"},
    {"a release giving back three inside tavInit", L"TAV_Init",
     [](NestedPage& page) {
         // Three calls of TAV_Init here and one for a make four. The release inside the fourth
         // gives back all three with a single TAV_DeInit.
         for (int i = 0; i < 3; ++i) Init(page.b);
         page.posted.Post([&page] {
             page.b.plugin.Reset();
             page.nested = "released";
         });
         Init(page.a);
     },
     "nested released; count 1; TAV_Init 4; TAV_DeInit 1; agent initialised"},
    {"its own tavDeInit inside tavInit", L"TAV_Init",
     [](NestedPage& page) {
         // When the nested call runs, a holds nothing yet, because its TAV_Init has not returned.
         // There is nothing to give back, so TAV_DeInit stays at 0 and the count ends at 1.
         page.Post(page.a, &IzorPlugin::tavDeInit);
         Init(page.a);
     },
     "nested 0/0; count 1; TAV_Init 1; TAV_DeInit 0; agent initialised"},
    // The agent's own deinitialisation ends after the nested initialisation,
    // which the agent is then given again.
    {"another control's tavInit inside the last tavDeInit", L"TAV_DeInit",
     [](NestedPage& page) {
         // TAV_Init is called once here, once by the nested tavInit and once more after the outer
         // deinitialisation, which makes three. The remaining count of 1 belongs to b.
         Init(page.a);
         page.Post(page.b, &IzorPlugin::tavInit);
         DeInit(page.a);
     },
     "nested 0/0; count 1; TAV_Init 3; TAV_DeInit 1; agent initialised"},
    {"another control's tavDeInit inside the generation test", L"TAV_GetVersion",
     [](NestedPage& page) {
         // Three initialisations are held when the outer tavDeInit starts. The nested call takes
         // the count to 2 and the outer one to 1, so TAV_DeInit must not be called.
         Init(page.a);
         Init(page.a);
         Init(page.b);
         page.Post(page.b, &IzorPlugin::tavDeInit);
         DeInit(page.a);
     },
     "nested 0/0; count 1; TAV_Init 3; TAV_DeInit 0; agent initialised"},
};

// Carries the case index from the test to its child, which inherits the environment.
constexpr char kNestedCaseVariable[] = "ZOR_TEST_NESTED_CASE";

// Runs the case named by the environment and writes what came of it as one
// debug string, after its controls were released ("left": the count then).
ZOR_CHILD_MODE(NestedCall) {
    char index[16] = {};
    // Exit code 2 means that no usable case was named, and 1 that COM could not start. The test
    // expects 0, so both fail it.
    if (GetEnvironmentVariableA(kNestedCaseVariable, index, sizeof index) == 0) return 2;
    const unsigned long which = std::strtoul(index, nullptr, 10);
    if (which >= std::size(kNestedCases)) return 2;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
    // The child does not go through the fixture's SetUp, so it names the library itself. The path
    // must match the "primary" install that SetUp selects.
    const std::wstring library = SimulatorPath(L"installs\\primary\\tav.dll");
    std::string outcome;
    {
        NestedPage page;
        kNestedCases[which].run(page);
        // Read while the controls still live, because their release gives back the last
        // initialisation and would add another TAV_DeInit to the figures.
        outcome = "nested " + page.nested + "; count " + std::to_string(AgentInitCount()) + "; TAV_Init " +
                  std::to_string(SimulatorCallCount(library, "TAV_Init")) + "; TAV_DeInit " +
                  std::to_string(SimulatorCallCount(library, "TAV_DeInit")) + "; agent " +
                  (AgentInitialised(page.a) ? "initialised" : "not initialised");
    }
    // The page is gone by now, so anything other than 0 means that an initialisation was lost
    // track of during the nested calls.
    outcome += "; left " + std::to_string(AgentInitCount());
    OutputDebugStringA(outcome.c_str());
    CoUninitialize();
    return 0;
}

// What script or a release runs while the agent pumps the page thread's
// messages must not wait for the call it runs inside: each case runs in a
// child that is ended when it hangs.
TEST_F(AgentMethodsTest, CallsInsideTheAgentDoNotWaitForTheCallAround) {
    for (size_t i = 0; i < std::size(kNestedCases); ++i) {
        const NestedCase& c = kNestedCases[i];
        SCOPED_TRACE(c.label);
        // Set in the parent before the child starts, so that the child's simulator pumps messages
        // in the export this case is about.
        simulator_.SetText(ZorSim::kPumpMessagesIn, c.pumpingExport);
        ASSERT_TRUE(SetEnvironmentVariableA(kNestedCaseVariable, std::to_string(i).c_str()));
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("NestedCall", 10000);
        // Cleared before the checks, since a fatal one would leave the loop with the variable
        // still set for later children.
        SetEnvironmentVariableA(kNestedCaseVariable, nullptr);
        ASSERT_TRUE(run.started);
        EXPECT_FALSE(run.timedOut) << "the page's thread waited for itself";
        EXPECT_EQ(run.exitCode, 0u);
        std::vector<std::string> outcomes;
        // Picks the outcome from the child's other debug strings by its first word. The comparison
        // then requires exactly one, so a child that ended early fails with an empty list.
        for (const std::string& text : run.Texts()) {
            if (text.rfind("nested ", 0) == 0) outcomes.push_back(text);
        }
        EXPECT_EQ(outcomes, std::vector<std::string>{std::string(c.outcome) + "; left 0"});
    }
}

}  // namespace
