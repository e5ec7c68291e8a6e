// Pointer input on a protected image: the control's mouse hook procedure as
// the system calls it for presses on a control's window, the page's
// mouse-down and mouse-up functions it reaches, mekMouseDown and mekMouseUp
// handing points to the simulated display (which enters a PIN pad's digit
// for a press and release on the same button), and clicks injected into the
// system's input at the buttons of a pad, also beside pads of other page
// threads and of another process.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DisplayTestSupport.h"
#include "PointerInput.h"
#include "events/DisplayHookProcedures.h"
#include "events/DisplayHooks.h"
#include "framework/Owners.h"
#include "support/ChildMode.h"
#include "support/EventSink.h"
#include "support/PageProcess.h"

using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;
using ZorTest::EventSink;

namespace DisplayTesting {
namespace {

constexpr RECT kPlace{0, 0, 320, 240};
// The centre of a digit's button on the pad CreatePad draws: 40 x 30 buttons
// 4 apart from 14,16; 1 to 9 in reading order, 0 alone in the fourth row.
POINT Centre(char digit) {
    const int index = digit == '0' ? 10 : digit - '1';
    return POINT{14 + (index % 3) * 44 + 20, 16 + (index / 3) * 34 + 15};
}

enum Functions { kNoFunction = 0, kDownFunction = 1, kUpFunction = 2, kBothFunctions = 3 };
enum class Target { Control, Parent };

struct Step {
    WPARAM message;
    LONG x, y;
    Target target = Target::Control;
    int code = HC_ACTION;
};

using Points = std::vector<std::pair<long, long>>;

Points PointsOf(const EventSink& sink) {
    Points points;
    for (const EventSink::Event& event : sink.events) points.emplace_back(event.xCode, event.yCode);
    return points;
}

class PointerInput : public DisplayEnvironment {
protected:
    void SetUp() override {
        DisplayEnvironment::SetUp();
        ShowPad();
    }
    void TearDown() override {
        LetGoOfPad();
        DisplayEnvironment::TearDown();
    }

    // A control of its own with no functions set, showing a pad of its own.
    // Each case of a table gets one: the host window is kept, as it takes
    // the platform seconds to go.
    void ShowPad() {
        downs_.events.clear();
        ups_.events.clear();
        OpenControl(kPlace);
        ASSERT_EQ(control_->CreatePad(L"{2,2}", L"/wAAAP8AAAD/////").fnRetCode, 0);
    }
    void LetGoOfPad() { CloseControl(); }
    template <class Case, size_t N, class Run>
    void EachCase(const Case (&cases)[N], Run&& run) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            LetGoOfPad();
            ShowPad();
            run(c);
        }
    }

    void SetFunctions(int which) {
        VARIANT_BOOL filled = VARIANT_FALSE;
        VARIANT down = downs_.AsArgument(), up = ups_.AsArgument();
        if (which & kDownFunction) {
            ASSERT_HRESULT_SUCCEEDED((*control_)->setMouseDownCallback(&down, &filled));
        }
        if (which & kUpFunction) {
            ASSERT_HRESULT_SUCCEEDED((*control_)->setMouseUpCallback(&up, &filled));
        }
    }

    // The hook as the system calls it for a message bound for the control's
    // window (or its parent) at a client point of the control's window.
    void Hook(const Step& step, HWND controlWindow) const {
        POINT screen{step.x, step.y};
        ClientToScreen(controlWindow, &screen);
        MOUSEHOOKSTRUCT mouse{};
        mouse.pt = screen;
        mouse.hwnd = step.target == Target::Control ? controlWindow : host_.get();
        mouse.wHitTestCode = HTCLIENT;
        OrvexWebAPI::MouseHookProc(step.code, step.message, reinterpret_cast<LPARAM>(&mouse));
    }
    void Hook(const Step& step) const { Hook(step, control_->Window()); }

    LONG ButtonUpCount() const {
        UniqueVariant result;
        EXPECT_HRESULT_SUCCEEDED((*control_)->mekGetButtonUpCount(result.get()));
        return IntProperty(*result.get(), L"ButtonUpCount");
    }

    Answer Press(HRESULT (STDMETHODCALLTYPE IzorPlugin::*method)(BSTR, VARIANT*), const wchar_t* point) const {
        UniqueBstr text(point == nullptr ? nullptr : SysAllocString(point));
        UniqueVariant result;
        EXPECT_HRESULT_SUCCEEDED(((*control_).operator->()->*method)(text.get(), result.get()));
        return AnswerOf(*result.get());
    }
    Answer Down(const wchar_t* point) const { return Press(&IzorPlugin::mekMouseDown, point); }
    Answer Up(const wchar_t* point) const { return Press(&IzorPlugin::mekMouseUp, point); }

    std::string Entered() const { return std::string(Device().entered); }

    EventSink downs_, ups_;
};

struct HookCase {
    const char* name;
    int functions;
    std::vector<Step> steps;
    Points downs;
    Points ups;
    LONG buttonUpCount;
};

constexpr WPARAM kDown = WM_LBUTTONDOWN, kUp = WM_LBUTTONUP;

const HookCase kHookCases[] = {
    {"PressAndRelease", kBothFunctions, {{kDown, 50, 60}, {kUp, 51, 61}}, {{50, 60}}, {{51, 61}}, 1},
    {"ReleaseWithoutPress", kBothFunctions, {{kUp, 50, 60}}, {}, {}, 0},
    {"PressWithoutDownFunction", kUpFunction, {{kDown, 50, 60}, {kUp, 50, 60}}, {}, {}, 0},
    {"DownFunctionOnlyEveryPressAndRelease",
     kDownFunction,
     {{kDown, 20, 20}, {kUp, 20, 20}, {kDown, 30, 30}, {kUp, 30, 30}},
     {{20, 20}, {30, 30}},
     {},
     2},
    {"PressAfterAReleaseNeverSeen",
     kBothFunctions,
     {{kDown, 20, 20}, {kDown, 30, 30}, {kUp, 30, 30}},
     {{20, 20}, {30, 30}},
     {{30, 30}},
     1},
    {"PressAfterAReleaseOutsideTheImage",
     kBothFunctions,
     {{kDown, 20, 20}, {kUp, 250, 20}, {kDown, 30, 30}, {kUp, 30, 30}},
     {{20, 20}, {30, 30}},
     {{30, 30}},
     1},
    {"SecondPressOfADoubleClick",
     kBothFunctions,
     {{kDown, 40, 40}, {kUp, 40, 40}, {WM_LBUTTONDBLCLK, 40, 40}, {kUp, 40, 40}},
     {{40, 40}, {40, 40}},
     {{40, 40}, {40, 40}},
     2},
    {"LastColumnAndRow", kBothFunctions, {{kDown, 199, 179}, {kUp, 199, 179}}, {{199, 179}}, {{199, 179}}, 1},
    {"OriginRowAndColumn", kBothFunctions, {{kDown, 0, 0}, {kUp, 0, 0}}, {{0, 0}}, {{0, 0}}, 1},
    {"PastTheWidth", kBothFunctions, {{kDown, 200, 50}, {kUp, 200, 50}}, {}, {}, 0},
    {"PastTheHeight", kBothFunctions, {{kDown, 50, 180}, {kUp, 50, 180}}, {}, {}, 0},
    {"NegativeX", kBothFunctions, {{kDown, -1, 50}, {kUp, -1, 50}}, {}, {}, 0},
    {"NegativeY", kBothFunctions, {{kDown, 50, -3}, {kUp, 50, -3}}, {}, {}, 0},
    {"RightAndMiddleButtons",
     kBothFunctions,
     {{WM_RBUTTONDOWN, 50, 50}, {WM_RBUTTONUP, 50, 50}, {WM_MBUTTONDOWN, 50, 50}, {WM_MBUTTONUP, 50, 50}},
     {},
     {},
     0},
    {"OnTheParentWindow", kBothFunctions, {{kDown, 50, 50, Target::Parent}, {kUp, 50, 50, Target::Parent}}, {}, {}, 0},
    {"NotRemoved", kBothFunctions, {{kDown, 50, 50, Target::Control, HC_NOREMOVE}, {kUp, 50, 50}}, {}, {}, 0},
};

TEST_F(PointerInput, TheHookDeliversLeftPressesInsideTheImage) {
    EachCase(kHookCases, [&](const HookCase& c) {
        SetFunctions(c.functions);
        for (const Step& step : c.steps) Hook(step);
        EXPECT_EQ(PointsOf(downs_), c.downs);
        EXPECT_EQ(PointsOf(ups_), c.ups);
        EXPECT_EQ(ButtonUpCount(), c.buttonUpCount);
    });
}

TEST_F(PointerInput, PressesSeenOnAnotherThreadReachNoControl) {
    SetFunctions(kBothFunctions);
    const HWND window = control_->Window();
    std::thread other([&] {
        Hook(Step{kDown, 50, 50}, window);
        Hook(Step{kUp, 50, 50}, window);
    });
    other.join();
    EXPECT_TRUE(downs_.events.empty());
    EXPECT_TRUE(ups_.events.empty());
    EXPECT_EQ(ButtonUpCount(), 0);
}

TEST_F(PointerInput, NothingWithoutAnImageAndAfterTheSession) {
    SetFunctions(kBothFunctions);
    Hook(Step{kDown, 50, 50});
    ASSERT_EQ(control_->CloseSession().fnRetCode, 0);
    EXPECT_EQ(ButtonUpCount(), 0);
    Hook(Step{kUp, 50, 50});
    Hook(Step{kDown, 60, 60});
    Hook(Step{kUp, 60, 60});
    EXPECT_EQ(PointsOf(downs_), (Points{{50, 50}}));
    EXPECT_TRUE(ups_.events.empty());
    EXPECT_EQ(ButtonUpCount(), 0);
}

// The page lets go of the control from its mouse-down function: the release
// that follows finds no control, and the session went with it.
TEST_F(PointerInput, ControlReleasedByItsMouseDownFunction) {
    SetFunctions(kBothFunctions);
    const HWND window = control_->Window();
    downs_.onEvent = [&](const EventSink::Event&) { control_->Release(); };
    Hook(Step{kDown, 50, 50}, window);
    EXPECT_EQ(Device().openSessions, 0u);
    Hook(Step{kUp, 50, 50}, window);
    EXPECT_EQ(PointsOf(downs_), (Points{{50, 50}}));
    EXPECT_TRUE(ups_.events.empty());
    control_.reset();
}

// A press was delivered on a control that went before its release: the next
// control's first release, with no press of its own, is not counted.
TEST_F(PointerInput, AReleasedControlLeavesTheButtonUp) {
    SetFunctions(kBothFunctions);
    Hook(Step{kDown, 50, 50});
    control_->Release();
    control_.reset();
    ShowPad();
    SetFunctions(kBothFunctions);
    Hook(Step{kUp, 50, 50});
    EXPECT_TRUE(ups_.events.empty());
    EXPECT_EQ(ButtonUpCount(), 0);
}

// The pad of a page in another process with the same code loaded, moved aside
// of the test's pad; the test presses on it once. It answers how often its
// mouse-down function was called (100: it could not be shown or served).
class PadInAnotherProcess : public PointerInput {
public:
    int Serve() {
        SetUp();
        SetFunctions(kBothFunctions);
        SetWindowPos(host_.get(), nullptr, 700, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        const bool served = !HasFailure() && ZorTest::TellTestReady(control_->Window()) && ZorTest::ServeUntilLetGo();
        const auto pressed = static_cast<int>(downs_.events.size());
        TearDown();
        return served ? pressed : 100;
    }

private:
    void TestBody() override {}
};

ZOR_CHILD_MODE(PadInAnotherProcess) { return PadInAnotherProcess().Serve(); }

// Hooks for every thread of the desktop would run in the other process too,
// in its copy of the code: its chain would hold this process's hooks and its
// own, and each press would reach its page twice.
TEST_F(PointerInput, APressOnAPadOfAnotherProcessReachesItsPageOnce) {
    SetFunctions(kBothFunctions);
    ZorTest::PageProcess other("PadInAnotherProcess");
    ASSERT_NE(other.Window(), nullptr);
    ClickAt(other.Window(), Centre('5'));
    ZorTest::PumpFor(300);
    EXPECT_EQ(other.LetGo(), 1u) << "calls of the other page's mouse-down function";
    EXPECT_TRUE(downs_.events.empty());
    EXPECT_TRUE(ups_.events.empty());
}

// A page on another thread of this process shows its pad, closes, and its
// thread ends: this page's pad still gets its presses.
TEST_F(PointerInput, ClicksArriveAfterAPadOfAnotherThreadHasGone) {
    SetFunctions(kBothFunctions);
    std::thread tab([] {
        const int holder = 0;
        OrvexWebAPI::InstallDisplayHooks(&holder);
        OrvexWebAPI::DisplayHooks::Release(&holder);
    });
    tab.join();
    const POINT at = Centre('7');
    ClickAt(control_->Window(), at);
    EXPECT_TRUE(ZorTest::PumpUntil([&] { return !ups_.events.empty(); }, 2000));
    EXPECT_EQ(PointsOf(downs_), (Points{{at.x, at.y}}));
    EXPECT_EQ(PointsOf(ups_), (Points{{at.x, at.y}}));
}

// A page's function that runs the message loop while the press or release
// it was called for is still queued, as alert() or a dialog does. The first
// digit is clicked by the test; each further one from inside the previous
// call of that function, before it pumps.
struct PumpingCase {
    const char* name;
    Functions pumping;
    std::string digits;
};

const PumpingCase kPumpingCases[] = {
    {"MouseDownFunction", kDownFunction, "5"},
    {"MouseUpFunction", kUpFunction, "5"},
    {"MouseDownFunctionThenAnotherButton", kDownFunction, "56"},
    {"MouseDownFunctionThenTheSameButton", kDownFunction, "55"},
    {"MouseUpFunctionThenTheSameButton", kUpFunction, "55"},
};

TEST_F(PointerInput, APressOrReleaseReachesAPumpingFunctionOnce) {
    EachCase(kPumpingCases, [&](const PumpingCase& c) {
        size_t clicked = 1;
        downs_.onEvent = ups_.onEvent = nullptr;
        EventSink& pumping = c.pumping == kDownFunction ? downs_ : ups_;
        pumping.onEvent = [&](const EventSink::Event&) {
            if (clicked < c.digits.size()) ClickAt(control_->Window(), Centre(c.digits[clicked++]));
            ZorTest::PumpFor(300);
        };
        SetFunctions(kBothFunctions);
        ClickAt(control_->Window(), Centre(c.digits[0]));
        EXPECT_TRUE(ZorTest::PumpUntil([&] { return ups_.events.size() >= c.digits.size(); }, 3000));
        ZorTest::PumpFor(200);
        Points expected;
        for (char digit : c.digits) expected.emplace_back(Centre(digit).x, Centre(digit).y);
        EXPECT_EQ(PointsOf(downs_), expected);
        EXPECT_EQ(PointsOf(ups_), expected);
        EXPECT_EQ(ButtonUpCount(), static_cast<LONG>(c.digits.size()));
    });
}

struct MethodCase {
    const char* name;
    const wchar_t* point;
    bool isNull;
    LONG pluginRetCode, fnRetCode;
};

const MethodCase kMethodCases[] = {
    {"Missing", nullptr, true, 0, 0},        {"Empty", L"", true, 0, 0},
    {"Point", L"{5,6}", false, 0, 0},        {"NotAPoint", L"5,6", false, 0, 34},
    {"Blanks", L"{ 34 , 31 }", false, 0, 0},
};

TEST_F(PointerInput, MouseMethodsAnswerTheLibrarysStatus) {
    for (const MethodCase& c : kMethodCases) {
        SCOPED_TRACE(c.name);
        for (const Answer& answer : {Down(c.point), Up(c.point)}) {
            EXPECT_EQ(answer.isNull, c.isNull);
            if (c.isNull) continue;
            EXPECT_EQ(answer.pluginRetCode, c.pluginRetCode);
            EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        }
    }
}

TEST_F(PointerInput, WrongImageOrNoSessionAnswerTheLibrarysStatus) {
    ASSERT_EQ(control_->CloseSession().fnRetCode, 0);
    EXPECT_EQ(Down(L"{34,31}").fnRetCode, 4);
    EXPECT_EQ(Up(L"{34,31}").fnRetCode, 4);
}

struct DigitCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> presses;  // down, up
    const char* entered;
};

const DigitCase kDigitCases[] = {
    {"One", {{L"{34,31}", L"{34,31}"}}, "1"},
    {"EdgesOfTheButton", {{L"{14,16}", L"{53,45}"}}, "1"},
    {"ReleasedOverAnotherButton", {{L"{34,31}", L"{78,31}"}}, ""},
    {"BetweenButtons", {{L"{56,31}", L"{56,31}"}}, ""},
    {"PastTheButton", {{L"{54,31}", L"{54,31}"}}, ""},
    {"NotAPoint", {{L"34,31", L"34,31"}}, ""},
    {"ReleaseWithoutAPressOnIt", {{L"{56,31}", L"{34,31}"}}, ""},
    {"NineFiveZero", {{L"{122,99}", L"{122,99}"}, {L"{78,65}", L"{78,65}"}, {L"{78,133}", L"{78,133}"}}, "950"},
};

TEST_F(PointerInput, TheDeviceEntersADigitForPressAndReleaseOnOneButton) {
    EachCase(kDigitCases, [&](const DigitCase& c) {
        for (const auto& press : c.presses) {
            EXPECT_EQ(Down(press.first).fnRetCode, press.first[0] == L'{' ? 0 : 34);
            EXPECT_EQ(Up(press.second).fnRetCode, press.second[0] == L'{' ? 0 : 34);
        }
        EXPECT_EQ(Entered(), c.entered);
    });
}

// A page as it is written: its functions hand each point to the library.
TEST_F(PointerInput, ClicksOnThePadEnterThePin) {
    const auto forward = [&](HRESULT (STDMETHODCALLTYPE IzorPlugin::*method)(BSTR, VARIANT*)) {
        return [this, method](const EventSink::Event& event) {
            const std::wstring point = L"{" + std::to_wstring(event.xCode) + L"," + std::to_wstring(event.yCode) + L"}";
            EXPECT_EQ(Press(method, point.c_str()).fnRetCode, 0);
        };
    };
    downs_.onEvent = forward(&IzorPlugin::mekMouseDown);
    ups_.onEvent = forward(&IzorPlugin::mekMouseUp);
    SetFunctions(kBothFunctions);
    const std::string pin = "2580";
    Points clicked;
    for (char digit : pin) {
        const POINT at = Centre(digit);
        ClickAt(control_->Window(), at);
        clicked.emplace_back(at.x, at.y);
        const size_t seen = clicked.size();
        EXPECT_TRUE(ZorTest::PumpUntil([&] { return ups_.events.size() >= seen; }, 2000)) << digit;
    }
    EXPECT_EQ(PointsOf(downs_), clicked);
    EXPECT_EQ(PointsOf(ups_), clicked);
    EXPECT_EQ(ButtonUpCount(), 4);
    EXPECT_EQ(Entered(), pin);
    EXPECT_EQ(Device().enteredLength, pin.size());
}

}  // namespace
}  // namespace DisplayTesting
