// Display events as a page gets them through the control's own session: from
// the session's establishment on, with or without an image, each event the
// library signals once and in order; no message another program posts, and
// none left over from a session that has ended; and none inside a call of
// the page's function that runs the message loop.
#include <windows.h>

#include <gtest/gtest.h>

#include "DisplayTestSupport.h"
#include "events/DisplayEvents.h"
#include "framework/ExportedFunction.h"
#include "support/EventSink.h"

using ZorTest::EventSink;
using ZorTest::PumpFor;
using ZorTest::PumpUntil;

namespace {

constexpr RECT kPlace{0, 0, 320, 240};
constexpr DWORD kPatienceMs = 5000;
constexpr uint32_t kInputReady = 36;
constexpr uint32_t kInputFlag = 1;

class DisplayEventSession : public DisplayTesting::DisplayEnvironment {
protected:
    void SetUp() override {
        DisplayEnvironment::SetUp();
        fire_ = OrvexWebAPI::ExportedFunction<SIM_FireDisplayEventsFn>(simulator_.get(), "SIM_FireDisplayEvents");
        ASSERT_NE(fire_, nullptr);
        OpenControl(kPlace);
    }
    void TearDown() override {
        CloseControl();
        DisplayEnvironment::TearDown();
    }

    void SetCallback() {
        VARIANT callback = sink_.AsArgument();
        VARIANT_BOOL set = VARIANT_FALSE;
        ASSERT_HRESULT_SUCCEEDED((*control_)->setDisplayEventsCallback(&callback, &set));
        ASSERT_EQ(set, VARIANT_TRUE);
    }
    void Fire(uint32_t count, uint32_t intervalMs = 0) {
        ASSERT_EQ(fire_(kInputReady, kInputFlag, count, intervalMs), kMekOk);
    }

    EventSink sink_;
    SIM_FireDisplayEventsFn fire_ = nullptr;
};

TEST_F(DisplayEventSession, EventsBeforeTheFirstImageReachTheFunction) {
    SetCallback();
    Fire(3);
    EXPECT_TRUE(PumpUntil([&] { return sink_.events.size() >= 3; }, kPatienceMs));
    PumpFor(100);
    ASSERT_EQ(sink_.events.size(), 3u);
    for (const EventSink::Event& event : sink_.events) {
        EXPECT_EQ(event.callback, 0);
        EXPECT_EQ(event.thread, GetCurrentThreadId());
    }
}

// Events that came while the page had no function yet were delivered to
// none; messages another program posts later stand for none of them.
TEST_F(DisplayEventSession, AnotherProgramsMessagesSpendNoEventSignalledBefore) {
    Fire(3);
    PumpFor(300);
    SetCallback();
    ASSERT_EQ(control_->CreatePad(L"{0,0}", L"").fnRetCode, 0);
    for (WPARAM forged : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu})
        ASSERT_TRUE(PostMessageA(control_->Window(), OrvexWebAPI::kDisplayEventMessage, forged, 0));
    PumpFor(200);
    EXPECT_TRUE(sink_.events.empty());
    Fire(1);
    EXPECT_TRUE(PumpUntil([&] { return !sink_.events.empty(); }, kPatienceMs));
    PumpFor(100);
    EXPECT_EQ(sink_.events.size(), 1u);
}

// Events queued when the session closes went with it, image or not.
TEST_F(DisplayEventSession, EventsStillQueuedWhenTheSessionClosesAreNotDelivered) {
    for (const bool image : {true, false}) {
        SCOPED_TRACE(image ? "image up" : "no image");
        SetCallback();
        if (image) {
            ASSERT_EQ(control_->CreatePad(L"{0,0}", L"").fnRetCode, 0);
        }
        Fire(3);
        // The simulator's thread posts them; they stay queued until pumped.
        Sleep(300);
        control_->CloseSession();
        PumpFor(200);
        EXPECT_TRUE(sink_.events.empty());
        ASSERT_EQ(control_->EstablishSession().fnRetCode, 0);
        Fire(1);
        EXPECT_TRUE(PumpUntil([&] { return !sink_.events.empty(); }, kPatienceMs));
        PumpFor(100);
        EXPECT_EQ(sink_.events.size(), 1u);
        sink_.events.clear();
    }
}

// A function that runs the message loop gets no event inside its own call;
// those that came meanwhile follow it, none lost.
TEST_F(DisplayEventSession, AFunctionThatPumpsGetsNoNestedEventAndLosesNone) {
    constexpr size_t kCount = 20;
    sink_.onEvent = [](const EventSink::Event&) { PumpFor(20); };
    SetCallback();
    ASSERT_EQ(control_->CreatePad(L"{0,0}", L"").fnRetCode, 0);
    Fire(kCount, 2);
    EXPECT_TRUE(PumpUntil([&] { return sink_.events.size() >= kCount; }, 4 * kPatienceMs));
    PumpFor(100);
    EXPECT_EQ(sink_.events.size(), kCount);
    EXPECT_EQ(sink_.deepest, 1);
}

}  // namespace
