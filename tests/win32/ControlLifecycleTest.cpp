// The control's release: its log line, the agent deinitialisation it owes the
// process-wide counter, and the display hooks it may or may not take along.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "AgentTestSupport.h"
#include "control/AgentInitCounter.h"
#include "control/zorPlugin.h"
#include "events/DisplayHooks.h"
#include "framework/Owners.h"
#include "support/Apartment.h"
#include "support/ChildMode.h"
#include "support/ControlTestSite.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::AgentInitCount;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::DisplayHookHandles;
using OrvexWebAPI::DisplayHookProcedures;
using OrvexWebAPI::UniqueModule;
using OrvexWebAPI::UniqueVariant;
namespace DisplayHooks = OrvexWebAPI::DisplayHooks;

namespace {

// Controls are created and let go here, and the tests look at what that leaves behind: the agent
// count with the simulator's TAV_DeInit calls, the debug strings of a child process, and the
// calling thread's display hooks. The agent tests hold the library themselves, so its call totals
// stay readable after the control is gone. The log test has the child print the control's address
// before letting it go and builds the expected line from that. The hook tests use plain addresses
// as holders and compare copies of the handles taken before and after each step.
ComPtr<IzorPlugin> MakeControl() {
    ComPtr<IzorPlugin> control;
    EXPECT_HRESULT_SUCCEEDED(
        CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(control.GetAddressOf())));
    return control;
}

// Reads fnRetCode from the answer by name through IDispatch, as a script would. Callers take 0 as
// success; -1 also stands for an answer that is no object, has no such property or holds something
// other than a VT_I4.
LONG InitAgent(IzorPlugin* control) {
    UniqueVariant answer;
    EXPECT_HRESULT_SUCCEEDED(control->tavInit(answer.get()));
    EXPECT_EQ(answer->vt, VT_DISPATCH);
    DISPID id = 0;
    LPOLESTR name = const_cast<LPOLESTR>(L"fnRetCode");
    // The EXPECT above does not end the function, so the type is tested again here, and first:
    // pdispVal is the valid member of the union only for VT_DISPATCH.
    if (answer->vt != VT_DISPATCH || FAILED(answer->pdispVal->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return -1;
    UniqueVariant value;
    DISPPARAMS none{};
    if (FAILED(answer->pdispVal->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, value.get(), nullptr, nullptr)))
        return -1;
    return value->vt == VT_I4 ? value->lVal : -1;
}

// ------------------------------------------------------------ agent counter

// The agent library stays loaded across the controls' lives, so that its
// calls can be counted after a control has let go of it.
class ControlRelease : public AgentTesting::AgentEnvironment {
protected:
    void SetUp() override {
        AgentEnvironment::SetUp();
        ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
        library_ = UseInstall(L"primary");
        kept_.reset(LoadLibraryW(library_.c_str()));
        ASSERT_TRUE(kept_);
    }
    void TearDown() override {
        // The count belongs to the process, so an initialisation left over here would shift the
        // numbers of the next test.
        EXPECT_EQ(AgentInitCount(), 0);
        kept_.reset();
        OleUninitialize();
    }
    // Totals, not differences: tests that compare with 0 or 1 rely on the count starting at zero
    // for them, while the looping test below takes a baseline first.
    uint32_t Calls(const char* exportName) const { return AgentTesting::SimulatorCallCount(library_, exportName); }

    std::wstring library_;
    UniqueModule kept_;
};

// Creating a control does not initialise the agent, so its release has nothing to give back and
// must leave the count at 0 rather than take it to -1.
TEST_F(ControlRelease, WithTheCounterAtZeroNoAgentDeinitialisation) {
    ComPtr<IzorPlugin> control = MakeControl();
    control.Reset();
    EXPECT_EQ(AgentInitCount(), 0);
    EXPECT_EQ(Calls("TAV_DeInit"), 0u);
}

TEST_F(ControlRelease, AfterOneSuccessfulTavInitTheAgentIsDeinitialised) {
    ComPtr<IzorPlugin> control = MakeControl();
    // Fatal on failure, because with the count still at 0 the checks after the release would say
    // nothing about deinitialisation.
    ASSERT_EQ(InitAgent(control.Get()), 0);
    ASSERT_EQ(AgentInitCount(), 1);
    control.Reset();
    EXPECT_EQ(AgentInitCount(), 0);
    EXPECT_EQ(Calls("TAV_DeInit"), 1u);
}

// Two initialisations take the count to 2; the releases take it to 1 and then 0, and only the step
// to 0 calls TAV_DeInit, once in all.
TEST_F(ControlRelease, WhileAnotherControlHoldsTheAgentTheCounterDropsByOne) {
    ComPtr<IzorPlugin> first = MakeControl();
    ComPtr<IzorPlugin> second = MakeControl();
    ASSERT_EQ(InitAgent(first.Get()), 0);
    ASSERT_EQ(InitAgent(second.Get()), 0);
    first.Reset();
    EXPECT_EQ(AgentInitCount(), 1);
    EXPECT_EQ(Calls("TAV_DeInit"), 0u);
    // The one left initialised the agent as well, so its release ends it.
    second.Reset();
    EXPECT_EQ(AgentInitCount(), 0);
    EXPECT_EQ(Calls("TAV_DeInit"), 1u);
}

// A page may call tavInit before the control is activated in place (a hidden
// control gets its window only when it shows); the window's arrival must not
// make the control forget the initialisation it holds.
TEST_F(ControlRelease, AnInitialisationMadeBeforeTheWindowIsStillEndedByTheControl) {
    const ZorTest::HostWindow host;
    const RECT place{0, 0, 100, 100};
    for (const bool byTavDeInit : {true, false}) {
        SCOPED_TRACE(byTavDeInit ? "tavDeInit" : "release");
        // The library stays loaded through both passes and its total keeps growing, so each pass
        // measures from its own start.
        const uint32_t deinitialisations = Calls("TAV_DeInit");
        ComPtr<IzorPlugin> control = MakeControl();
        // This has to come before the site and the activation below, since the test is about an
        // initialisation older than the window.
        ASSERT_EQ(InitAgent(control.Get()), 0);
        const ComPtr<ZorTest::ControlTestSite> site = ZorTest::ControlTestSite::Make(host.get(), place);
        ComPtr<IOleObject> object;
        ASSERT_HRESULT_SUCCEEDED(control.As(&object));
        ASSERT_HRESULT_SUCCEEDED(object->SetClientSite(site.Get()));
        ASSERT_HRESULT_SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, host.get(), &place));
        if (byTavDeInit) {
            UniqueVariant answer;
            ASSERT_HRESULT_SUCCEEDED(control->tavDeInit(answer.get()));
        }
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        // This is a second reference to the same control; unless it goes too, the Reset below
        // would not be the last release and the destructor would not run.
        object.Reset();
        control.Reset();
        EXPECT_EQ(AgentInitCount(), 0);
        // Exactly one more catches both mistakes: an initialisation forgotten when the window
        // came, and a release that deinitialises again after tavDeInit has done so.
        EXPECT_EQ(Calls("TAV_DeInit"), deinitialisations + 1);
    }
}

// ------------------------------------------------------------ release log line

ZOR_CHILD_MODE(ReleasesOneControl) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
    ComPtr<IzorPlugin> control = MakeControl();
    if (!control) return 3;
    // Formatted by the runtime the log line uses.
    char marker[64] = {};
    // The cast to the class comes first because an interface pointer may differ from the object's
    // address under multiple inheritance. _snprintf writes no terminator when the text fills its
    // limit, so the last byte of the zeroed buffer is kept out of its reach.
    _snprintf(marker, sizeof marker - 1, "control %p", static_cast<void*>(static_cast<CzorPlugin*>(control.Get())));
    OutputDebugStringA(marker);
    // The control has to be gone before COM is shut down on this thread.
    control.Reset();
    CoUninitialize();
    return 0;
}

using ReleaseLogLine = AgentTesting::AgentEnvironment;

TEST_F(ReleaseLogLine, WrittenWithTheControlsAddressWhenLoggingIsOn) {
    UseInstall(L"primary");
    for (const bool logging : {true, false}) {
        SCOPED_TRACE(logging);
        if (logging)
            logLevel_.SetDword(1);
        else
            logLevel_.Remove();
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("ReleasesOneControl");
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.exitCode, 0u);
        std::string expected;
        std::vector<std::string> released;
        for (const ZorTest::DebugString& line : run.strings) {
            // The marker gives both variable parts of the line: a marker "control 00AB12" from
            // thread 42 loses its first 8 characters and becomes "[42] [pPlugin]
            // Destructor-00AB12" with a newline.
            if (line.text.rfind("control ", 0) == 0)
                expected = "[" + std::to_string(static_cast<int>(line.threadId)) + "] [pPlugin] Destructor-" +
                           line.text.substr(8) + "\n";
            if (line.text.find("Destructor") != std::string::npos) released.push_back(line.text);
        }
        // Without this, a child whose output was never captured would pass the run with logging
        // off.
        ASSERT_FALSE(expected.empty());
        if (logging)
            EXPECT_EQ(released, std::vector<std::string>{expected});
        else
            EXPECT_TRUE(released.empty());
    }
}

// ------------------------------------------------------------ display hooks

LRESULT CALLBACK PassOn(int code, WPARAM wParam, LPARAM lParam) {
    // CallNextHookEx ignores its first argument, so null will do; leaving the call out could
    // starve other hooks in the chain.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

constexpr DisplayHookProcedures kProcedures{PassOn, PassOn, PassOn};

bool Same(const DisplayHookHandles& one, const DisplayHookHandles& other) {
    return one.mouse == other.mouse && one.getMessage == other.getMessage && one.callWindow == other.callWindow;
}
bool AllInstalled(const DisplayHookHandles& hooks) { return hooks.mouse && hooks.getMessage && hooks.callWindow; }
// Not the opposite of AllInstalled: a set with one or two hooks missing fails both checks.
bool NoneInstalled(const DisplayHookHandles& hooks) { return !hooks.mouse && !hooks.getMessage && !hooks.callWindow; }
// A hook that was removed already cannot be removed again.
bool AllRemoved(const DisplayHookHandles& hooks) {
    // The check is made by trying to unhook, so a hook that is still installed gets removed by it.
    // Use it after the other checks on a set, and only on handles known to be non-null, since a
    // null handle fails to unhook as well and would count as removed.
    return !UnhookWindowsHookEx(hooks.mouse) && !UnhookWindowsHookEx(hooks.getMessage) &&
           !UnhookWindowsHookEx(hooks.callWindow);
}

class DisplayHookRule : public ZorTest::OleApartment {
protected:
    void SetUp() override {
        OleApartment::SetUp();
        ASSERT_TRUE(NoneInstalled(DisplayHooks::Handles()));
    }
    void TearDown() override {
        // This clears up after a test that stopped at a failed ASSERT. Many tests have released
        // their holders by now, so a release by someone who holds nothing must do no harm.
        for (const int* holder : {&first_, &second_}) DisplayHooks::Release(holder);
        EXPECT_TRUE(NoneInstalled(DisplayHooks::Handles()));
        OleApartment::TearDown();
    }

    // Only the addresses matter, as the identities of two holders; the values are not used.
    const int first_ = 1;
    const int second_ = 2;
};

TEST_F(DisplayHookRule, TheSetGoesWithTheLastControlHoldingIt) {
    DisplayHooks::Install(&first_, kProcedures);
    const DisplayHookHandles installed = DisplayHooks::Handles();
    ASSERT_TRUE(AllInstalled(installed));

    // A second image re-installs the one set; the first set is gone.
    DisplayHooks::Install(&second_, kProcedures);
    const DisplayHookHandles reinstalled = DisplayHooks::Handles();
    ASSERT_TRUE(AllInstalled(reinstalled));
    EXPECT_TRUE(AllRemoved(installed));

    // One of two holders lets go. The handles are compared one by one, because a set installed
    // afresh would also be non-null.
    DisplayHooks::Release(&first_);
    const DisplayHookHandles kept = DisplayHooks::Handles();
    EXPECT_EQ(kept.mouse, reinstalled.mouse);
    EXPECT_EQ(kept.getMessage, reinstalled.getMessage);
    EXPECT_EQ(kept.callWindow, reinstalled.callWindow);

    DisplayHooks::Release(&second_);
    EXPECT_TRUE(NoneInstalled(DisplayHooks::Handles()));
    EXPECT_TRUE(AllRemoved(reinstalled));
}

// A single release undoes two installs by the same holder, so holders are remembered by identity
// and not counted; a count would still stand at 1 and keep the hooks.
TEST_F(DisplayHookRule, InstallingTwiceIsHoldingOnce) {
    DisplayHooks::Install(&first_, kProcedures);
    DisplayHooks::Install(&first_, kProcedures);
    const DisplayHookHandles installed = DisplayHooks::Handles();
    DisplayHooks::Release(&first_);
    EXPECT_TRUE(NoneInstalled(DisplayHooks::Handles()));
    EXPECT_TRUE(AllRemoved(installed));
}

TEST_F(DisplayHookRule, AControlMadeAndReleasedLeavesHooksItNeverHeld) {
    DisplayHooks::Install(&first_, kProcedures);
    const DisplayHookHandles installed = DisplayHooks::Handles();
    ComPtr<IzorPlugin> control = MakeControl();
    control.Reset();
    const DisplayHookHandles after = DisplayHooks::Handles();
    EXPECT_EQ(after.mouse, installed.mouse);
    EXPECT_EQ(after.getMessage, installed.getMessage);
    EXPECT_EQ(after.callWindow, installed.callWindow);
}

TEST_F(DisplayHookRule, AControlHoldingTheSetLastTakesItAlong) {
    ComPtr<IzorPlugin> control = MakeControl();
    DisplayHooks::Install(&first_, kProcedures);
    // The holder is the class pointer: an interface pointer may have another address, and the
    // control's own release would then not match it.
    DisplayHooks::Install(static_cast<CzorPlugin*>(control.Get()), kProcedures);
    DisplayHooks::Release(&first_);
    const DisplayHookHandles installed = DisplayHooks::Handles();
    ASSERT_TRUE(AllInstalled(installed));
    control.Reset();
    EXPECT_TRUE(NoneInstalled(DisplayHooks::Handles()));
    EXPECT_TRUE(AllRemoved(installed));
}

// A get-message procedure that tells whether a thread's own message reached it.
constexpr UINT kProbeMessage = WM_APP + 7;
// Thread id 0 means that no probe has fired. Hook procedures on different threads write here,
// hence the atomic.
std::atomic<DWORD> probedBy{0};

LRESULT CALLBACK Probe(int code, WPARAM removal, LPARAM lParam) {
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // For a get-message hook lParam points to a MSG when the code is HC_ACTION. The procedure runs
    // on the thread that fetches the message, so the id recorded is that thread's.
    if (code == HC_ACTION && message != nullptr && message->message == kProbeMessage) probedBy = GetCurrentThreadId();
    return CallNextHookEx(nullptr, code, removal, lParam);
}

bool ProbeReachesThisThreadsHook() {
    probedBy = 0;
    MSG message;
    // Peeking makes Windows create the thread's message queue; on a new thread without one,
    // PostThreadMessageW would fail. The hook then fires inside the peek loop below, before the
    // result is read.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    PostThreadMessageW(GetCurrentThreadId(), kProbeMessage, 0, 0);
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    return probedBy == GetCurrentThreadId();
}

// Pages of one browser process live on several threads. Each thread has a set
// of its own: another thread's install neither removes nor replaces this
// thread's, releasing all holders of one thread removes that thread's set
// only, and a thread whose holders all went leaves none behind when it ends.
TEST_F(DisplayHookRule, EachPageThreadHasASetOfItsOwn) {
    const DisplayHookProcedures probing{PassOn, Probe, PassOn};
    DisplayHooks::Install(&first_, probing);
    const DisplayHookHandles mine = DisplayHooks::Handles();
    ASSERT_TRUE(AllInstalled(mine));
    // The other thread needs two holders, so that one can let go while its set is still held.
    const int third = 3;
    DWORD otherThread = 0;
    DisplayHookHandles theirs{}, keptByThird{}, afterAll{};
    bool theirsRemoved = false;
    bool probedThere = false;
    // The locals are captured by reference and written on the other thread; they are read here
    // only after the join.
    std::thread other([&] {
        otherThread = GetCurrentThreadId();
        DisplayHooks::Install(&second_, probing);
        DisplayHooks::Install(&third, probing);
        theirs = DisplayHooks::Handles();
        probedThere = ProbeReachesThisThreadsHook();
        DisplayHooks::Release(&second_);
        keptByThird = DisplayHooks::Handles();
        DisplayHooks::Release(&third);
        afterAll = DisplayHooks::Handles();
        // Last on purpose: AllRemoved would itself unhook what is left, so the copy of the handles
        // is taken before it.
        theirsRemoved = AllRemoved(theirs);
    });
    other.join();
    EXPECT_TRUE(AllInstalled(theirs));
    EXPECT_TRUE(probedThere);
    EXPECT_TRUE(Same(keptByThird, theirs)) << "one holder of the thread let go";
    EXPECT_TRUE(NoneInstalled(afterAll)) << "every holder of the thread let go";
    EXPECT_TRUE(theirsRemoved);
    EXPECT_TRUE(NoneInstalled(DisplayHooks::Handles(otherThread))) << "after the thread ended";
    EXPECT_TRUE(Same(DisplayHooks::Handles(), mine)) << "this thread's set";
    EXPECT_TRUE(ProbeReachesThisThreadsHook());
    DisplayHooks::Release(&first_);
    // The counter-check: with the hook gone the probe must stay silent, which shows that the
    // earlier hits came from the hook.
    EXPECT_FALSE(ProbeReachesThisThreadsHook());
}

}  // namespace
