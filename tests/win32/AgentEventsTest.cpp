// Agent events through the control: the simulated agent fires them from its
// own thread (or, where a case needs it, from the page's thread inside a
// delivery), the test's thread pumps messages as a page's thread does, and
// the page's functions are event sinks. Both agent generations.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "SimulatorInterface.h"
#include "SimulatorSettings.h"
#include "control/zorPlugin.h"
#include "events/AgentEventState.h"
#include "events/EventPayload.h"
#include "events/WindowRegistry.h"
#include "framework/ExportedFunction.h"
#include "framework/ModuleLock.h"
#include "framework/Owners.h"
#include "support/ChildMode.h"
#include "support/ControlTestSite.h"
#include "support/DispatchProperty.h"
#include "support/EventSink.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::EventPayload;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueModule;
using OrvexWebAPI::UniqueVariant;
using ZorTest::ControlTestSite;
using ZorTest::EventSink;
using ZorTest::PumpFor;
using ZorTest::PumpUntil;
namespace AgentEventState = OrvexWebAPI::AgentEventState;

namespace {

constexpr RECT kPlace{0, 0, 200, 100};
constexpr DWORD kPatienceMs = 20000;

// One control sited and activated in the host window, as a page holds it.
struct Page {
    ComPtr<IzorPlugin> plugin;
    ComPtr<IOleObject> object;
    ComPtr<ControlTestSite> site;
    HWND window = nullptr;

    explicit Page(HWND host) {
        EXPECT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin.GetAddressOf())));
        site = ControlTestSite::Make(host, kPlace);
        EXPECT_HRESULT_SUCCEEDED(plugin.As(&object));
        EXPECT_HRESULT_SUCCEEDED(object->SetClientSite(site.Get()));
        EXPECT_HRESULT_SUCCEEDED(object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site.Get(), 0, host, &kPlace));
        ComPtr<IOleInPlaceObject> inPlace;
        EXPECT_HRESULT_SUCCEEDED(plugin.As(&inPlace));
        EXPECT_HRESULT_SUCCEEDED(inPlace->GetWindow(&window));
    }
    // As the page goes: the container closes the control and lets go of it.
    void Close() {
        if (!object) return;
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object.Reset();
        plugin.Reset();
        site.Reset();
    }
};

struct Codes {
    long plugin = -1;
    long fn = -1;
    long instanceId = -1;
};

long NumberOf(UniqueVariant& answer, const wchar_t* name) {
    if (answer->vt != VT_DISPATCH) return -1;
    UniqueVariant value;
    if (FAILED(ZorTest::ReadProperty(answer->pdispVal, name, value)) ||
        FAILED(VariantChangeType(value.get(), value.get(), 0, VT_I4)))
        return -1;
    return value->lVal;
}

Codes CodesOf(UniqueVariant& answer) {
    return Codes{NumberOf(answer, L"pluginRetCode"), NumberOf(answer, L"fnRetCode"), NumberOf(answer, L"instanceID")};
}

Codes Register(IzorPlugin* plugin, const wchar_t* app, EventSink& sink) {
    UniqueBstr name(SysAllocString(app));
    VARIANT callback = sink.AsArgument();
    UniqueVariant answer;
    EXPECT_HRESULT_SUCCEEDED(plugin->tavRegisterEventCallback(name.get(), &callback, answer.get()));
    return CodesOf(answer);
}

Codes Unregister(IzorPlugin* plugin, const wchar_t* app) {
    UniqueBstr name(SysAllocString(app));
    UniqueVariant answer;
    EXPECT_HRESULT_SUCCEEDED(plugin->tavUnRegisterEventCallback(name.get(), answer.get()));
    return CodesOf(answer);
}

Codes Call(IzorPlugin* plugin, HRESULT (STDMETHODCALLTYPE IzorPlugin::*method)(VARIANT*)) {
    UniqueVariant answer;
    EXPECT_HRESULT_SUCCEEDED((plugin->*method)(answer.get()));
    return CodesOf(answer);
}

// The event's number in its series (SIM_FireEvents with kFireNumbered).
uint32_t NumberIn(const EventSink::Event& event) {
    const auto& data = event.data;
    if (data.size() < 4) return 0;
    const size_t at = data.size() - 4;
    return static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
           static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
}

std::vector<uint32_t> NumbersOf(const EventSink& sink) {
    std::vector<uint32_t> numbers;
    for (const auto& event : sink.events) numbers.push_back(NumberIn(event));
    return numbers;
}

std::vector<uint32_t> OneTo(uint32_t count) {
    std::vector<uint32_t> numbers;
    for (uint32_t i = 1; i <= count; ++i) numbers.push_back(i);
    return numbers;
}

// Ends the program when it is not stood down (by going out of scope) in
// time: a wait that never ends must fail the test, not hang it.
class Watchdog {
public:
    Watchdog() : done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), thread_([this] { Watch(); }) {}
    ~Watchdog() {
        SetEvent(done_.get());
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch() const {
        if (!done_ || WaitForSingleObject(done_.get(), kPatienceMs) == WAIT_OBJECT_0) return;
        std::fprintf(stderr, "the agent's callback waited for the delivery it ran inside\n");
        std::fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }

    OrvexWebAPI::UniqueEvent done_;
    std::thread thread_;
};

// Fires at the registration of app made by plugin: by name on a
// second-generation agent, by the control's instance on a third.
TavStatus FireAt(SIM_FireEventsFn fire, bool thirdGeneration, IzorPlugin* plugin, const wchar_t* app, uint32_t count,
                 uint32_t flags, const std::vector<uint8_t>& data = {'e', 'v'}, uint8_t source = 5) {
    const auto length = static_cast<uint32_t>(data.size());
    if (!thirdGeneration)
        return fire(std::string(app, app + wcslen(app)).c_str(), 0, count, data.data(), length, source, 0, flags);
    UniqueBstr name(SysAllocString(app));
    UniqueVariant answer;
    EXPECT_HRESULT_SUCCEEDED(plugin->getInstanceID(name.get(), answer.get()));
    const auto instance = static_cast<uint32_t>(NumberOf(answer, L"instanceID"));
    return fire(nullptr, instance, count, data.data(), length, source, 0, flags);
}

class AgentEvents : public AgentTesting::AgentEnvironment, public ::testing::WithParamInterface<DWORD> {
protected:
    void SetUp() override {
        AgentEnvironment::SetUp();
        ASSERT_HRESULT_SUCCEEDED(OleInitialize(nullptr));
        simulator_.SetDword(ZorSim::kGeneration, GetParam());
        library_ = UseInstall(L"primary");
        kept_.reset(LoadLibraryW(library_.c_str()));
        ASSERT_TRUE(kept_);
        OrvexWebAPI::ExportedFunction<SIM_ResetFn>(kept_.get(), "SIM_Reset")();
        fire_ = OrvexWebAPI::ExportedFunction<SIM_FireEventsFn>(kept_.get(), "SIM_FireEvents");
        ASSERT_NE(fire_, nullptr);
        host_ = std::make_unique<ZorTest::HostWindow>();
    }
    void TearDown() override {
        host_.reset();
        PumpFor(50);
        EXPECT_EQ(EventPayload::Outstanding(), 0) << "payloads left allocated";
        EXPECT_FALSE(AgentEventState::HookInstalled());
        kept_.reset();
        OleUninitialize();
    }

    bool ThirdGeneration() const { return GetParam() >= 3; }

    TavStatus Fire(IzorPlugin* plugin, const wchar_t* app, uint32_t count, uint32_t flags,
                   const std::vector<uint8_t>& data = {'e', 'v'}, uint8_t source = 5) {
        return FireAt(fire_, ThirdGeneration(), plugin, app, count, flags, data, source);
    }

    Page& Open() {
        pages_.push_back(std::make_unique<Page>(host_->get()));
        return *pages_.back();
    }

    uint32_t Calls(const char* exportName) const { return AgentTesting::SimulatorCallCount(library_, exportName); }

    std::wstring library_;
    UniqueModule kept_;
    SIM_FireEventsFn fire_ = nullptr;
    std::unique_ptr<ZorTest::HostWindow> host_;
    std::vector<std::unique_ptr<Page>> pages_;
};

INSTANTIATE_TEST_SUITE_P(Generations, AgentEvents, ::testing::Values(2u, 3u),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             return "Generation" + std::to_string(info.param);
                         });

TEST_P(AgentEvents, TenThousandFiredAsFastAsPossibleArriveInOrderOnceEach) {
    constexpr uint32_t kCount = 10000;
    Page& page = Open();
    EventSink sink;
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    const Codes registered = Register(page.plugin.Get(), L"load", sink);
    ASSERT_EQ(registered.plugin, 0);
    ASSERT_EQ(registered.fn, 0);
    const ULONGLONG start = GetTickCount64();
    ASSERT_EQ(Fire(page.plugin.Get(), L"load", kCount, ZorSim::kFireNumbered), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return sink.events.size() >= kCount; }, 60000));
    const ULONGLONG elapsed = GetTickCount64() - start;
    PumpFor(100);
    std::printf("%u events in %llu ms: %.3f ms per event\n", static_cast<unsigned>(sink.events.size()), elapsed,
                sink.events.empty() ? 0.0 : static_cast<double>(elapsed) / sink.events.size());
    EXPECT_EQ(NumbersOf(sink), OneTo(kCount));
    for (const auto& event : sink.events) ASSERT_EQ(event.thread, GetCurrentThreadId());
    EXPECT_EQ(sink.deepest, 1);
    EXPECT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    page.Close();
}

// A function that runs the message loop gets no event inside its own call,
// and those that came meanwhile follow it, in order.
TEST_P(AgentEvents, AFunctionThatPumpsGetsNoNestedEventAndLosesNone) {
    constexpr uint32_t kCount = 40;
    Page& page = Open();
    EventSink sink;
    sink.onEvent = [](const EventSink::Event&) { PumpFor(5); };
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(page.plugin.Get(), L"pumping", sink).plugin, 0);
    ASSERT_EQ(Fire(page.plugin.Get(), L"pumping", kCount, ZorSim::kFireNumbered), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return sink.events.size() >= kCount; }, kPatienceMs));
    EXPECT_EQ(sink.deepest, 1);
    EXPECT_EQ(NumbersOf(sink), OneTo(kCount));
    page.Close();
}

// An agent that calls back on the page's thread while a delivery runs there
// (the function called the agent) must not wait for that delivery: it would
// wait for itself. The event it brings follows the one being delivered.
TEST_P(AgentEvents, AnEventFiredFromInsideADeliveryDoesNotWaitForIt) {
    Page& page = Open();
    EventSink sink;
    bool firedInside = false;
    ULONGLONG innerMs = 0;
    sink.onEvent = [&](const EventSink::Event&) {
        if (firedInside) return;
        firedInside = true;
        const std::vector<uint8_t> inner{'i', 'n', 0, 0, 0, 0};
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ(Fire(page.plugin.Get(), L"inside", 1, ZorSim::kFireOnCallingThread, inner), kTavOk);
        innerMs = GetTickCount64() - start;
    };
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(page.plugin.Get(), L"inside", sink).plugin, 0);
    {
        const Watchdog watchdog;
        ASSERT_EQ(Fire(page.plugin.Get(), L"inside", 1, ZorSim::kFireNumbered), kTavOk);
        EXPECT_TRUE(PumpUntil([&] { return sink.events.size() >= 2; }, kPatienceMs));
    }
    // A wait that gave up after its bound shows as a call that took that long.
    EXPECT_LT(innerMs, 2000u) << "the agent's callback waited for the delivery it ran inside";
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(NumberIn(sink.events[0]), 1u);
    EXPECT_EQ(sink.events[1].data, (std::vector<uint8_t>{'i', 'n', 0, 0, 0, 0}));
    EXPECT_EQ(sink.deepest, 1);
    page.Close();
}

// Events posted but not yet taken when their way to script goes: none is
// delivered, and no payload outlives the control. A second control keeps the
// agent and the event hook where the case needs them kept.
struct Vanishing {
    const char* name;
    bool keeper;
    std::function<void(Page&)> act;
    // Freed while the control lives on; else at its release (the window
    // took the messages along, and the control may make a new one).
    bool freedAtOnce;
};

void Deactivate(Page& page) {
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_HRESULT_SUCCEEDED(page.plugin.As(&inPlace));
    EXPECT_HRESULT_SUCCEEDED(inPlace->InPlaceDeactivate());
}

TEST_P(AgentEvents, EventsWhoseWayIsGoneAreFreedUndelivered) {
    const auto unregister = [](Page& page) { EXPECT_EQ(Unregister(page.plugin.Get(), L"gone").plugin, 0); };
    const HWND host = host_->get();
    const auto madeAgain = [host](Page& page) {
        Deactivate(page);
        EXPECT_HRESULT_SUCCEEDED(
            page.object->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, page.site.Get(), 0, host, &kPlace));
    };
    const Vanishing cases[] = {
        {"route removed, hook kept", true, unregister, true},
        {"window destroyed", true, Deactivate, false},
        {"window made again", true, madeAgain, true},
        {"last route removed, hook gone", false, unregister, true},
        {"agent deinitialised", false,
         [](Page& page) { EXPECT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0); }, true},
    };
    for (const Vanishing& c : cases) {
        SCOPED_TRACE(c.name);
        EventSink keeperSink;
        Page* keeper = c.keeper ? &Open() : nullptr;
        if (keeper != nullptr) {
            ASSERT_EQ(Call(keeper->plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
            ASSERT_EQ(Register(keeper->plugin.Get(), L"keep", keeperSink).plugin, 0);
        }
        Page& page = Open();
        EventSink sink;
        ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
        ASSERT_EQ(Register(page.plugin.Get(), L"gone", sink).plugin, 0);
        ASSERT_EQ(Fire(page.plugin.Get(), L"gone", 25, ZorSim::kFireOnCallingThread), kTavOk);
        EXPECT_EQ(EventPayload::Outstanding(), 25);
        c.act(page);
        PumpFor(50);
        EXPECT_TRUE(sink.events.empty());
        if (c.freedAtOnce) {
            EXPECT_EQ(EventPayload::Outstanding(), 0) << "while the control lives";
        }
        page.Close();
        EXPECT_EQ(EventPayload::Outstanding(), 0);
        if (keeper != nullptr) {
            EXPECT_EQ(Call(keeper->plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
            keeper->Close();
        }
        pages_.clear();
    }
}

// The agent calls back for a control whose window is gone: the post fails
// and takes its payload along.
TEST_P(AgentEvents, AnEventThatCannotBePostedLeavesNoPayload) {
    Page& page = Open();
    EventSink sink;
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(page.plugin.Get(), L"windowless", sink).plugin, 0);
    Deactivate(page);
    ASSERT_EQ(Fire(page.plugin.Get(), L"windowless", 5, ZorSim::kFireOnCallingThread), kTavOk);
    EXPECT_EQ(EventPayload::Outstanding(), 0);
    EXPECT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    page.Close();
}

// A function may let go of the last reference to its control (the page
// drops it): the control stays until the delivery is over.
TEST_P(AgentEvents, AFunctionReleasingItsControlDoesNotEndItUnderTheDelivery) {
    Page& page = Open();
    EventSink sink;
    LONG locksBefore = 0;
    LONG locksInside = 0;
    sink.onEvent = [&](const EventSink::Event&) {
        locksBefore = OrvexWebAPI::ModuleLockCount();
        page.Close();
        locksInside = OrvexWebAPI::ModuleLockCount();
    };
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(page.plugin.Get(), L"last", sink).plugin, 0);
    ASSERT_EQ(Fire(page.plugin.Get(), L"last", 3, ZorSim::kFireOnCallingThread), kTavOk);
    const LONG locksAtStart = OrvexWebAPI::ModuleLockCount();
    EXPECT_TRUE(PumpUntil([&] { return !sink.events.empty(); }, kPatienceMs));
    PumpFor(50);
    EXPECT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(locksInside, locksBefore) << "the control went while its function ran";
    EXPECT_EQ(OrvexWebAPI::ModuleLockCount(), locksAtStart - 1) << "the control outlived its delivery";
}

// A device that signals at once calls back before the registering call has
// returned: the route is there already.
TEST_P(AgentEvents, AnEventBeforeTheRegistrationReturnsIsDelivered) {
    simulator_.SetDword(ZorSim::kEventCount, 1);
    simulator_.SetDword(ZorSim::kEventDuringRegistration, 1);
    Page& page = Open();
    EventSink sink;
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(page.plugin.Get(), L"at once", sink).plugin, 0);
    EXPECT_TRUE(PumpUntil([&] { return !sink.events.empty(); }, 2000));
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0].appName, L"at once");
    page.Close();
}

// One page's control cannot end another's registration (two pages in one
// browser process share the agent).
TEST_P(AgentEvents, AControlCannotEndAnotherControlsRegistration) {
    Page& owner = Open();
    Page& other = Open();
    EventSink sink;
    ASSERT_EQ(Call(owner.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Register(owner.plugin.Get(), L"mine", sink).plugin, 0);
    const Codes refused = Unregister(other.plugin.Get(), L"mine");
    EXPECT_EQ(refused.plugin, 22);
    EXPECT_EQ(refused.fn, 0);
    ASSERT_EQ(Fire(owner.plugin.Get(), L"mine", 1, 0), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return !sink.events.empty(); }, kPatienceMs));
    EXPECT_EQ(Call(owner.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    other.Close();
    owner.Close();
}

// The same for an event instance: another control's stop of its identifier
// is refused and its events still arrive; its own control's stop ends them.
TEST_P(AgentEvents, AControlCannotStopAnotherControlsEventInstance) {
    if (!ThirdGeneration()) GTEST_SKIP() << "instances are the third generation's";
    Page& owner = Open();
    Page& other = Open();
    EventSink sink;
    ASSERT_EQ(Call(owner.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    const Codes registered = Register(owner.plugin.Get(), L"mine", sink);
    ASSERT_EQ(registered.plugin, 0);
    const auto stop = [](Page& page, long instance) {
        UniqueVariant answer;
        EXPECT_HRESULT_SUCCEEDED(page.plugin->tavStopInstance(instance, answer.get()));
        return Codes{NumberOf(answer, L"pluginRetCode"), NumberOf(answer, L"fnRetCode"),
                     NumberOf(answer, L"instanceId")};
    };
    const Codes refused = stop(other, registered.instanceId);
    EXPECT_EQ(refused.plugin, 12);
    EXPECT_EQ(refused.fn, 10);
    EXPECT_EQ(refused.instanceId, registered.instanceId);
    EXPECT_EQ(Calls("TAV3_StopInstance"), 0u);
    ASSERT_EQ(Fire(owner.plugin.Get(), L"mine", 1, 0), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return !sink.events.empty(); }, kPatienceMs));

    const Codes stopped = stop(owner, registered.instanceId);
    EXPECT_EQ(stopped.plugin, 0);
    EXPECT_EQ(stopped.fn, 0);
    EXPECT_EQ(Calls("TAV3_StopInstance"), 1u);
    EXPECT_EQ(Call(owner.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    other.Close();
    owner.Close();
}

// A control is handed out, counted, to its own thread only: that thread alone
// releases it, so no other can hold it while it goes.
TEST_P(AgentEvents, TheRegistryHandsAControlOnlyToItsOwnThread) {
    Page& page = Open();
    const auto* control = static_cast<CzorPlugin*>(page.plugin.Get());
    EXPECT_EQ(OrvexWebAPI::WindowRegistry::ControlOfWindow(page.window).get(), control);
    EXPECT_EQ(OrvexWebAPI::WindowRegistry::ControlOfWindowOrParent(host_->get()).get(), control);
    const OrvexWebAPI::EventTarget* elsewhere = control;
    const OrvexWebAPI::EventTarget* throughParent = control;
    std::thread other([&] {
        elsewhere = OrvexWebAPI::WindowRegistry::ControlOfWindow(page.window).get();
        throughParent = OrvexWebAPI::WindowRegistry::ControlOfWindowOrParent(host_->get()).get();
    });
    other.join();
    EXPECT_EQ(elsewhere, nullptr);
    EXPECT_EQ(throughParent, nullptr);
    page.Close();
}

// Two controls of one page, each with its registration, events in flight for
// both; either goes first. The one left keeps its events, the event hook stays
// while it does, and the last one takes it along.
TEST_P(AgentEvents, TwoControlsGoInEitherOrderWithEventsInFlight) {
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst ? "first goes first" : "second goes first");
        Page& first = Open();
        Page& second = Open();
        EventSink sinks[2];
        Page* pages[2] = {&first, &second};
        const wchar_t* apps[2] = {L"first", L"second"};
        ASSERT_EQ(Call(first.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
        ASSERT_EQ(Call(second.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
        for (int i = 0; i < 2; ++i) ASSERT_EQ(Register(pages[i]->plugin.Get(), apps[i], sinks[i]).plugin, 0);
        for (int i = 0; i < 2; ++i)
            ASSERT_EQ(Fire(pages[i]->plugin.Get(), apps[i], 300, ZorSim::kFireNumbered), kTavOk);
        PumpFor(5);
        const int gone = firstGoesFirst ? 0 : 1;
        const int left = 1 - gone;
        const size_t goneHad = sinks[gone].events.size();
        pages[gone]->Close();
        EXPECT_TRUE(AgentEventState::HookInstalled());
        EXPECT_TRUE(PumpUntil([&] { return sinks[left].events.size() >= 300; }, kPatienceMs));
        EXPECT_EQ(sinks[gone].events.size(), goneHad);
        EXPECT_EQ(NumbersOf(sinks[left]), OneTo(300));
        sinks[left].events.clear();
        ASSERT_EQ(Fire(pages[left]->plugin.Get(), apps[left], 5, ZorSim::kFireNumbered), kTavOk);
        EXPECT_TRUE(PumpUntil([&] { return sinks[left].events.size() >= 5; }, kPatienceMs));
        pages[left]->Close();
        EXPECT_FALSE(AgentEventState::HookInstalled());
        EXPECT_EQ(EventPayload::Outstanding(), 0);
        pages_.clear();
    }
}

// Moves a stage on and wakes the thread that pumps until it does.
void Advance(std::atomic<int>& stage, int next, DWORD waiting) {
    stage = next;
    PostThreadMessageW(waiting, WM_NULL, 0, 0);
}

// The life of another tab's page on the calling thread: OLE, a window of its
// own and a control in it, with a sink for its events that outlives the
// control, for body; then the page closes and the waiting thread is told the
// tab has gone.
void AsTab(const std::function<void(Page&, EventSink&)>& body, std::atomic<int>& stage, int closed, DWORD waiting) {
    if (SUCCEEDED(OleInitialize(nullptr))) {
        ZorTest::HostWindow host;
        EventSink sink;
        Page tabPage(host.get());
        body(tabPage, sink);
        tabPage.Close();
    }
    OleUninitialize();
    Advance(stage, closed, waiting);
}

// A browser runs the page of each tab on a thread of its own. The page of
// another tab registers first and this page second; that tab gets its own
// events on its thread, then closes and its thread ends. This page's events
// still arrive, on this thread, and the hook of the ended thread is gone.
TEST_P(AgentEvents, EventsArriveAfterTheTabThatRegisteredFirstHasClosed) {
    enum Stage { kStarted, kTabRegistered, kPageRegistered, kTabClosed };
    std::atomic<int> stage{kStarted};
    const DWORD pageThread = GetCurrentThreadId();
    Page& page = Open();
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    DWORD tabThread = 0;
    Codes tabRegistered;
    std::vector<uint32_t> tabNumbers;
    bool tabEventsOnItsThread = false;
    std::thread tab([&] {
        tabThread = GetCurrentThreadId();
        AsTab(
            [&](Page& tabPage, EventSink& tabSink) {
                tabRegistered = Register(tabPage.plugin.Get(), L"tab", tabSink);
                Advance(stage, kTabRegistered, pageThread);
                PumpUntil([&] { return stage == kPageRegistered; }, kPatienceMs);
                if (Fire(tabPage.plugin.Get(), L"tab", 5, ZorSim::kFireNumbered) == kTavOk)
                    PumpUntil([&] { return tabSink.events.size() >= 5; }, kPatienceMs);
                tabNumbers = NumbersOf(tabSink);
                tabEventsOnItsThread = !tabSink.events.empty();
                for (const auto& event : tabSink.events) tabEventsOnItsThread &= event.thread == tabThread;
            },
            stage, kTabClosed, pageThread);
    });
    EXPECT_TRUE(PumpUntil([&] { return stage >= kTabRegistered; }, kPatienceMs));
    EventSink sink;
    EXPECT_EQ(Register(page.plugin.Get(), L"page", sink).plugin, 0);
    Advance(stage, kPageRegistered, tabThread);
    EXPECT_TRUE(PumpUntil([&] { return stage == kTabClosed; }, kPatienceMs));
    tab.join();
    EXPECT_EQ(tabRegistered.plugin, 0);
    EXPECT_EQ(tabNumbers, OneTo(5));
    EXPECT_TRUE(tabEventsOnItsThread);
    EXPECT_FALSE(AgentEventState::HookInstalled(tabThread));

    ASSERT_EQ(Fire(page.plugin.Get(), L"page", 20, ZorSim::kFireNumbered), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return sink.events.size() >= 20; }, kPatienceMs));
    PumpFor(50);
    EXPECT_EQ(NumbersOf(sink), OneTo(20));
    for (const auto& event : sink.events) EXPECT_EQ(event.thread, pageThread);
    EXPECT_EQ(EventPayload::Outstanding(), 0);
    EXPECT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    page.Close();
}

// The last agent deinitialisation, on this page's thread, ends the
// registration of a tab on another thread too: that thread's hook goes with
// it, and the events waiting there are freed undelivered.
TEST_P(AgentEvents, TheLastDeinitialisationEndsTheRegistrationOfATabOnAnotherThread) {
    enum Stage { kStarted, kTabRegistered, kDeinitialised, kTabClosed };
    std::atomic<int> stage{kStarted};
    const DWORD pageThread = GetCurrentThreadId();
    Page& page = Open();
    ASSERT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    DWORD tabThread = 0;
    Codes tabRegistered;
    bool hookedWhileRegistered = false;
    size_t delivered = 0;
    std::thread tab([&] {
        tabThread = GetCurrentThreadId();
        AsTab(
            [&](Page& tabPage, EventSink& tabSink) {
                tabRegistered = Register(tabPage.plugin.Get(), L"tab", tabSink);
                hookedWhileRegistered = AgentEventState::HookInstalled();
                Fire(tabPage.plugin.Get(), L"tab", 5, ZorSim::kFireOnCallingThread);
                // Not pumping: the events stay queued until the page has deinitialised.
                Advance(stage, kTabRegistered, pageThread);
                for (const ULONGLONG end = GetTickCount64() + kPatienceMs;
                     stage != kDeinitialised && GetTickCount64() < end;)
                    Sleep(5);
                PumpFor(50);
                delivered = tabSink.events.size();
            },
            stage, kTabClosed, pageThread);
    });
    EXPECT_TRUE(PumpUntil([&] { return stage >= kTabRegistered; }, kPatienceMs));
    EXPECT_EQ(tabRegistered.plugin, 0);
    EXPECT_TRUE(hookedWhileRegistered);
    EXPECT_EQ(EventPayload::Outstanding(), 5);
    EXPECT_EQ(Call(page.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    EXPECT_FALSE(AgentEventState::HookInstalled(tabThread));
    EXPECT_EQ(EventPayload::Outstanding(), 0);
    Advance(stage, kDeinitialised, tabThread);
    EXPECT_TRUE(PumpUntil([&] { return stage == kTabClosed; }, kPatienceMs));
    tab.join();
    EXPECT_EQ(delivered, 0u);
    page.Close();
}

// A control that holds several registrations ends all of them with the agent
// when it gives the agent back while another control keeps it; another
// control can then register the same names.
TEST_P(AgentEvents, EveryRegistrationOfAControlEndsWhenItLetsGoOfTheAgent) {
    const wchar_t* apps[] = {L"one", L"two", L"three"};
    Page& holder = Open();
    Page& many = Open();
    Page& later = Open();
    EventSink sink;
    ASSERT_EQ(Call(holder.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    ASSERT_EQ(Call(many.plugin.Get(), &IzorPlugin::tavInit).plugin, 0);
    for (const wchar_t* app : apps) ASSERT_EQ(Register(many.plugin.Get(), app, sink).plugin, 0);
    ASSERT_EQ(Call(many.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    EXPECT_EQ(Calls(ThirdGeneration() ? "TAV3_StopInstance" : "TAV_UnregisterEventCb"), 3u);
    EventSink laterSink;
    for (const wchar_t* app : apps) {
        const Codes again = Register(later.plugin.Get(), app, laterSink);
        EXPECT_EQ(again.plugin, 0) << "registering again";
        EXPECT_EQ(again.fn, 0) << "registering again";
    }
    ASSERT_EQ(Fire(later.plugin.Get(), L"two", 1, 0), kTavOk);
    EXPECT_TRUE(PumpUntil([&] { return !laterSink.events.empty(); }, kPatienceMs));
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(Call(holder.plugin.Get(), &IzorPlugin::tavDeInit).plugin, 0);
    for (auto& page : pages_) page->Close();
}

// ------------------------------------------------------------ log lines

// One event registered, delivered and unregistered, then the agent given back;
// the generation comes from the test.
ZOR_CHILD_MODE(DeliversOneAgentEvent) {
    if (FAILED(OleInitialize(nullptr))) return 2;
    int status = 0;
    {
        const bool thirdGeneration =
            _wgetenv(L"ZOR_TEST_GENERATION") != nullptr && std::wstring(_wgetenv(L"ZOR_TEST_GENERATION")) == L"3";
        ZorTest::HostWindow host;
        Page page(host.get());
        EventSink sink;
        const auto fire =
            OrvexWebAPI::ExportedFunction<SIM_FireEventsFn>(GetModuleHandleW(L"tav.dll"), "SIM_FireEvents");
        if (Call(page.plugin.Get(), &IzorPlugin::tavInit).plugin != 0 || fire == nullptr)
            status = 3;
        else if (Register(page.plugin.Get(), L"logged", sink).plugin != 0)
            status = 4;
        else if (FireAt(fire, thirdGeneration, page.plugin.Get(), L"logged", 1, 0) != kTavOk ||
                 !PumpUntil([&] { return !sink.events.empty(); }, kPatienceMs))
            status = 5;
        else if (Unregister(page.plugin.Get(), L"logged").plugin != 0)
            status = 6;
        Call(page.plugin.Get(), &IzorPlugin::tavDeInit);
        page.Close();
    }
    OleUninitialize();
    return status;
}

struct LogCase {
    bool logging;
    std::vector<std::string> pageThread;
    std::vector<std::string> agentThread;
};

// The lines of event delivery, per thread, without the thread prefix.
void SplitEventLines(const ZorTest::DebugCapture& run, std::vector<std::string>& page,
                     std::vector<std::string>& agent) {
    for (const ZorTest::DebugString& line : run.strings) {
        const size_t tag = line.text.find("] [");
        if (tag == std::string::npos) continue;
        const std::string rest = line.text.substr(tag + 2);
        const bool events = rest.rfind("[pTAV:EventTemplate] ", 0) == 0 ||
                            rest.rfind("[pTAV] RegisterEvent:", 0) == 0 || rest.rfind("[pTAV] StartInstance:", 0) == 0;
        if (!events) continue;
        (line.threadId == run.mainThreadId ? page : agent).push_back(rest);
    }
}

TEST_P(AgentEvents, LogLinesTellTheWayOfAnEventWithTheirTags) {
    const std::string registered = ThirdGeneration() ? "StartInstance" : "RegisterEvent";
    const std::string outcome = "[pTAV] " + registered + ":0, 0\n";
    std::vector<std::string> outcomes{outcome};
    // The agent adapter's own operation writes the same exit line.
    if (ThirdGeneration()) outcomes.push_back(outcome);
    std::vector<std::string> logged{"[pTAV:EventTemplate] " + registered + "\n"};
    logged.insert(logged.end(), outcomes.begin(), outcomes.end());
    for (const char* line : {"[pTAV:EventTemplate] PostMessage Enter\n", "[pTAV:EventTemplate] PostMessage Exit\n",
                             "[pTAV:EventTemplate] UnRegisterEvent\n", "[pTAV:EventTemplate] Releasing event map\n",
                             "[pTAV:EventTemplate] UnRegisterEvent:0, 0\n", "[pTAV:EventTemplate] ClearEvents\n"})
        logged.push_back(line);
    const std::vector<std::string> agentLines{"[pTAV:EventTemplate] CallbackEvent\n",
                                              "[pTAV:EventTemplate] CallbackEvent Exit\n"};
    const LogCase cases[] = {
        {true, logged, agentLines},
        {false,
         {"[pTAV:EventTemplate] PostMessage Enter\n", "[pTAV:EventTemplate] PostMessage Exit\n",
          "[pTAV:EventTemplate] Releasing event map\n", "[pTAV:EventTemplate] ClearEvents\n"},
         agentLines},
    };
    SetEnvironmentVariableW(L"ZOR_TEST_GENERATION", ThirdGeneration() ? L"3" : L"2");
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.logging ? "logging on" : "logging off");
        if (c.logging)
            logLevel_.SetDword(1);
        else
            logLevel_.Remove();
        const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("DeliversOneAgentEvent");
        ASSERT_TRUE(run.started);
        ASSERT_EQ(run.exitCode, 0u);
        std::vector<std::string> page;
        std::vector<std::string> agent;
        SplitEventLines(run, page, agent);
        EXPECT_EQ(page, c.pageThread);
        EXPECT_EQ(agent, c.agentThread);
    }
    SetEnvironmentVariableW(L"ZOR_TEST_GENERATION", nullptr);
}

}  // namespace
