// The display session's methods against the simulated device: the call
// frame's codes, initialisation counted per control across two controls,
// sessions and their event registration, the window's creation and the
// control's release.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "control/DisplayInitCounter.h"
#include "framework/Owners.h"

using DisplayTesting::Answer;
using DisplayTesting::DisplayControl;
using OrvexWebAPI::DisplayInitCount;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

namespace {

// Drives one or more display controls through initialisation, session, image and release, and
// checks each step from two sides: the codes or null that script would get, and the counters the
// simulated device keeps. A control is made on the fixture's host, takes an initialisation with or
// without a window, but needs to be activated before it can open a session. DisplayInitCount is
// shared by the controls of the process, so the tables that depend on it reset the environment
// before each case. Closing and deinitialising undo the earlier steps, either call by call or all
// at once through a release.
constexpr RECT kPlace{0, 0, 320, 240};
constexpr RECT kSecondPlace{320, 0, 640, 240};

// Checks for null first, so that an answer without codes shows up as such and not merely as two
// wrong numbers. The checks are not fatal: a test goes on to its clean-up calls after a mismatch.
void ExpectCodes(const Answer& answer, LONG pluginRetCode, LONG fnRetCode) {
    EXPECT_FALSE(answer.isNull);
    EXPECT_EQ(answer.pluginRetCode, pluginRetCode);
    EXPECT_EQ(answer.fnRetCode, fnRetCode);
}

class DisplaySession : public DisplayTesting::DisplayEnvironment {};

TEST_F(DisplaySession, WithoutTheLibraryEveryMethodAnswersTenAndNoCall) {
    // Set before the control is made, so that its calls all run against this folder. The methods
    // below then answer as if there were no library at all.
    installFolder_.SetText(DisplayTesting::SimulatorFolder("no-register-events"));
    DisplayControl control(host_.get(), kPlace);
    control.Activate();
    UniqueBstr text(SysAllocString(L"x"));
    const struct {
        const char* method;
        std::function<HRESULT(VARIANT*)> call;
    } cases[] = {
        {"mekInit", [&](VARIANT* out) { return control->mekInit(1, text.get(), out); }},
        {"mekEstablishSession", [&](VARIANT* out) { return control->mekEstablishSession(out); }},
        {"mekCloseSession", [&](VARIANT* out) { return control->mekCloseSession(out); }},
        {"mekGetVersion", [&](VARIANT* out) { return control->mekGetVersion(text.get(), out); }},
        {"mekStatusToString", [&](VARIANT* out) { return control->mekStatusToString(0, out); }},
        {"mekRepaintImage", [&](VARIANT* out) { return control->mekRepaintImage(out); }},
        {"mekCreateStdImage",
         [&](VARIANT* out) {
             // Null strings and zero sizes throughout, yet the expected answer is the missing
             // library's 10 and 34, not a complaint about arguments.
             return control->mekCreateStdImage(1, 5, nullptr, nullptr, 0, nullptr, 0, 0, 0, 0, nullptr, nullptr, 0,
                                               nullptr, out);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // A fresh variant for each method: a reused one could let an earlier 10 and 34 pass for
        // the answer of a method that wrote nothing.
        UniqueVariant result;
        ASSERT_HRESULT_SUCCEEDED(c.call(result.get()));
        // The HRESULT above succeeds even here; the failure travels in the answer's codes.
        ExpectCodes(DisplayTesting::AnswerOf(*result.get()), 10, 34);
    }
    // The failed mekInit in the table must not have raised the count, or a later deinitialisation
    // would have something to give back.
    EXPECT_EQ(DisplayInitCount(), 0);
    // Nothing initialised here, so nothing to give back.
    EXPECT_TRUE(control.DeInit().isNull);
    EXPECT_EQ(Device().initCalls, 0u);
}

TEST_F(DisplaySession, InitSessionCloseAndDeInitReachTheDevice) {
    DisplayControl control(host_.get(), kPlace);
    control.Activate();
    ExpectCodes(control.Init(), 0, 0);
    // Kept to compare at the end: the deinitialisation has to name the same handle the device
    // recorded here.
    const uint32_t handle = Device().initHandle;
    EXPECT_EQ(Device().initialised, 1u);
    EXPECT_EQ(DisplayInitCount(), 1);

    ExpectCodes(control.EstablishSession(), 0, 0);
    EXPECT_EQ(Device().openSessions, 1u);
    EXPECT_EQ(Device().registeredEvents, 1u);
    // The library answers 42 for the window's open session: usable, registered again.
    ExpectCodes(control.EstablishSession(), 0, 0);
    // Still 1 after the second call, so establishing twice does not leave a second session that
    // one close would miss.
    EXPECT_EQ(Device().openSessions, 1u);

    ExpectCodes(control.CloseSession(), 0, 0);
    EXPECT_EQ(Device().openSessions, 0u);
    // Closing again: the library is told session 0, which it does not know.
    ExpectCodes(control.CloseSession(), 0, ZorSimDisplay::kUnknownSession);

    ExpectCodes(control.DeInit(), 0, 0);
    // The count went from 1 to 0, so this call reaches the device instead of just counting down.
    EXPECT_EQ(Device().initialised, 0u);
    EXPECT_EQ(Device().lastDeInitHandle, handle);
    EXPECT_EQ(DisplayInitCount(), 0);
    // With nothing left to give back the answer is null, not a pair of codes.
    EXPECT_TRUE(control.DeInit().isNull);
}

TEST_F(DisplaySession, ASessionNeedsTheControlsWindow) {
    DisplayControl control(host_.get(), kPlace);
    ExpectCodes(control.Init(), 0, 0);
    // Initialised but not yet activated: the answer is null and the device is never asked for a
    // session.
    EXPECT_TRUE(control.EstablishSession().isNull);
    EXPECT_EQ(Device().openSessions, 0u);
    // The initialisation made before the window existed still serves; no second Init is needed.
    control.Activate();
    ExpectCodes(control.EstablishSession(), 0, 0);
    ExpectCodes(control.CloseSession(), 0, 0);
    ExpectCodes(control.DeInit(), 0, 0);
}

TEST_F(DisplaySession, ARefusedEventRegistrationAnswersSixteenAndKeepsTheSession) {
    DisplayControl control(host_.get(), kPlace);
    control.Activate();
    ExpectCodes(control.Init(), 0, 0);
    ASSERT_TRUE(SetEnvironmentVariableA(ZorSimDisplay::kRefuseEventsVariable, "1"));
    const Answer answer = control.EstablishSession();
    // Cleared as soon as the answer is in hand, before anything is checked: the variable belongs
    // to the whole process and would otherwise refuse the events of later tests too.
    SetEnvironmentVariableA(ZorSimDisplay::kRefuseEventsVariable, nullptr);
    ExpectCodes(answer, 16, ZorSimDisplay::kEventsRefused);
    EXPECT_EQ(Device().openSessions, 1u);
    // Closing with 0 shows that the control kept the session's number despite the 16; had it
    // dropped it, the library would answer that the session is unknown.
    ExpectCodes(control.CloseSession(), 0, 0);
    ExpectCodes(control.DeInit(), 0, 0);
}

// Each step: which control (0, 1 or 2) calls mekInit or mekDeInit, what it
// answers, and whether the device is initialised afterwards.
struct Step {
    // Index into the three controls made for each case; 0 and 2 share a place, 1 sits beside them.
    int control;
    bool init;
    // True where the control holds no initialisation to give back; otherwise both codes must be 0.
    bool answersNull;
    // True in the tables exactly while countAfter is above 0.
    bool initialisedAfter;
    // The shared count over all controls, not this control's own share.
    int32_t countAfter;
};

// Each successful Init adds one to the shared count, and a DeInit takes one away only if that
// control still holds one. The device is deinitialised when the count falls from 1 to 0. With one
// control twice the count runs 1, 2, 1, 0, and the fifth step answers null because both
// initialisations are already given back.
TEST_F(DisplaySession, InitialisationsAreCountedPerControl) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two controls: the first deinitialisation only counts down, the second deinitialises",
         {{0, true, false, true, 1},
          {1, true, false, true, 2},
          {0, false, false, true, 1},
          {1, false, false, false, 0}}},
        {"the other order",
         {{0, true, false, true, 1},
          {1, true, false, true, 2},
          {1, false, false, true, 1},
          {0, false, false, false, 0}}},
        {"a control that never initialised answers null at 1",
         {{0, true, false, true, 1}, {1, false, true, true, 1}, {0, false, false, false, 0}}},
        // Giving back another control's initialisation would have the next
        // deinitialisation pull the library from under the third control.
        {"a control that never initialised answers null above 1",
         {{0, true, false, true, 1},
          {2, true, false, true, 2},
          {1, false, true, true, 2},
          {0, false, false, true, 1},
          {2, false, false, false, 0}}},
        {"one control twice",
         {{0, true, false, true, 1},
          {0, true, false, true, 2},
          {0, false, false, true, 1},
          {0, false, false, false, 0},
          {0, false, true, false, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case's first step expects a count of 1, so nothing may carry over from the case
        // before.
        reset_();
        // Never activated: counting initialisations needs no window.
        std::unique_ptr<DisplayControl> controls[] = {std::make_unique<DisplayControl>(host_.get(), kPlace),
                                                      std::make_unique<DisplayControl>(host_.get(), kSecondPlace),
                                                      std::make_unique<DisplayControl>(host_.get(), kPlace)};
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE(testing::Message() << "step " << index++);
            DisplayControl& control = *controls[step.control];
            const Answer answer = step.init ? control.Init() : control.DeInit();
            if (step.answersNull) {
                EXPECT_TRUE(answer.isNull);
            } else {
                ExpectCodes(answer, 0, 0);
            }
            EXPECT_EQ(Device().initialised, step.initialisedAfter ? 1u : 0u);
            EXPECT_EQ(DisplayInitCount(), step.countAfter);
        }
    }
}

TEST_F(DisplaySession, AReleaseClosesTheSessionAndGivesBackWhatTheControlHolds) {
    const struct {
        const char* name;
        bool withImage;
        bool otherHolds;
    } cases[] = {
        {"image shown", true, false},
        {"session open, no image", false, false},
        {"another control holds an initialisation", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reset_();
        DisplayControl other(host_.get(), kSecondPlace);
        // Taken first, so that the tested control raises the count from 1 to 2 and its release has
        // to stop at 1.
        if (c.otherHolds) ExpectCodes(other.Init(), 0, 0);
        DisplayControl control(host_.get(), kPlace);
        control.Activate();
        ExpectCodes(control.Init(), 0, 0);
        const uint32_t handle = Device().initHandle;
        ExpectCodes(control.EstablishSession(), 0, 0);
        if (c.withImage) ExpectCodes(control.CreatePad(L"", L""), 0, 0);
        // Neither CloseSession nor DeInit is called beforehand; the release alone has to remove
        // the image, close the session and give back the initialisation.
        control.Release();
        EXPECT_EQ(Device().openSessions, 0u);
        EXPECT_EQ(Device().shownImages, 0u);
        EXPECT_EQ(DisplayInitCount(), c.otherHolds ? 1 : 0);
        EXPECT_EQ(Device().initialised, c.otherHolds ? 1u : 0u);
        // While the other control holds an initialisation the release only counts down, so the
        // device sees no handle to compare.
        if (!c.otherHolds) {
            EXPECT_EQ(Device().lastDeInitHandle, handle);
        }
        // Answers 0 and brings the device down, which shows that the release left the other
        // control's initialisation alone.
        if (c.otherHolds) ExpectCodes(other.DeInit(), 0, 0);
        EXPECT_EQ(Device().initialised, 0u);
    }
}

// A hidden control gets its window only when it shows, and a deactivated one
// gets a new window when it is activated again: neither may make it forget
// the initialisation or the session it holds.
TEST_F(DisplaySession, TheWindowsCreationKeepsInitialisationAndSession) {
    DisplayControl control(host_.get(), kPlace);
    ExpectCodes(control.Init(), 0, 0);
    const uint32_t handle = Device().initHandle;
    control.Activate();
    ExpectCodes(control.EstablishSession(), 0, 0);
    control.Deactivate();
    control.Activate();
    // A 0 here, and not the unknown session code, shows that the session's number outlived the
    // loss of the first window.
    ExpectCodes(control.CloseSession(), 0, 0);
    EXPECT_EQ(Device().openSessions, 0u);
    ExpectCodes(control.DeInit(), 0, 0);
    EXPECT_EQ(Device().initialised, 0u);
    EXPECT_EQ(Device().lastDeInitHandle, handle);
}

TEST_F(DisplaySession, VersionAndStatusTexts) {
    DisplayControl control(host_.get(), kPlace);
    UniqueVariant noText;
    ASSERT_HRESULT_SUCCEEDED(control->mekGetVersion(nullptr, noText.get()));
    // A missing string succeeds as a call but yields VT_NULL, with no codes to read.
    EXPECT_EQ(noText->vt, VT_NULL);
    UniqueBstr any(SysAllocString(L"1.0"));
    UniqueVariant version;
    ASSERT_HRESULT_SUCCEEDED(control->mekGetVersion(any.get(), version.get()));
    ExpectCodes(DisplayTesting::AnswerOf(*version.get()), 0, 0);
    EXPECT_EQ(DisplayTesting::IntProperty(*version.get(), L"version"), 0x02040011);

    const std::wstring malformed =
        L"Malformed image record: it must be 50 bytes long, or 50 bytes followed by exactly logo width \u00D7 logo "
        L"height \u00D7 3 bytes of logo pixels";
    // Guards the case below: with a text of 127 characters or fewer, substr would return it whole
    // and the cut would go untested.
    ASSERT_GT(malformed.size(), 127u);
    const struct {
        LONG status;
        std::wstring text;
    } cases[] = {
        {0, L"Success"},
        {ZorSimDisplay::kUnknownSession, L"Unknown session: it was never opened or has been closed"},
        // 127 bytes of a longer text, each of its characters one byte in this code page.
        {ZorSimDisplay::kMalformedRecord, malformed.substr(0, 127)},
        {-5, L"Unknown status -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        UniqueVariant result;
        ASSERT_HRESULT_SUCCEEDED(control->mekStatusToString(c.status, result.get()));
        // The codes tell how the lookup went, not the status asked about, so they are 0 even for
        // the unknown status -5.
        ExpectCodes(DisplayTesting::AnswerOf(*result.get()), 0, 0);
        EXPECT_EQ(DisplayTesting::TextProperty(*result.get(), L"status"), c.text);
    }
}

}  // namespace
