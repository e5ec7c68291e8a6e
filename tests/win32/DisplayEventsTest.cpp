// Display events through the control: the simulated display library fires
// its records from its own thread at the callback the control hands it
// (OnDisplayEvent), and the get-message hook calls the control's
// display-events function on the page's thread.
#include <windows.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <string>

#include "DisplaySimulatorInterface.h"
#include "control/zorPlugin.h"
#include "events/DisplayEvents.h"
#include "events/DisplayEventHook.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "support/Apartment.h"
#include "support/ControlTestSite.h"
#include "support/EventSink.h"

using Microsoft::WRL::ComPtr;
using OrvexWebAPI::CzorPlugin;
using OrvexWebAPI::UniqueModule;
using ZorTest::ControlTestSite;
using ZorTest::EventSink;

namespace {

constexpr RECT kPlace{0, 0, 200, 100};

std::wstring DisplaySimulator() {
    std::string path = std::string(SIM_DISPLAY_DIR) + "/full/zorMek.dll";
    std::wstring wide = L"Z:" + std::wstring(path.begin(), path.end());
    for (wchar_t& c : wide)
        if (c == L'/') c = L'\\';
    return wide;
}

class DisplayEvents : public ZorTest::OleApartment {
protected:
    void SetUp() override {
        OleApartment::SetUp();
        library_.reset(LoadLibraryW(DisplaySimulator().c_str()));
        ASSERT_TRUE(library_);
        ASSERT_HRESULT_SUCCEEDED(
            CzorPlugin::CreateInstance(nullptr, IID_IzorPlugin, reinterpret_cast<void**>(plugin_.GetAddressOf())));
        site_ = ControlTestSite::Make(host_.get(), kPlace);
        ASSERT_HRESULT_SUCCEEDED(plugin_.As(&object_));
        ASSERT_HRESULT_SUCCEEDED(object_->SetClientSite(site_.Get()));
        ASSERT_HRESULT_SUCCEEDED(
            object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, site_.Get(), 0, host_.get(), &kPlace));
        ComPtr<IOleInPlaceObject> inPlace;
        ASSERT_HRESULT_SUCCEEDED(plugin_.As(&inPlace));
        ASSERT_HRESULT_SUCCEEDED(inPlace->GetWindow(&window_));
        // What the control does once a session is open and an image is up.
        const auto init = OrvexWebAPI::ExportedFunction<MEKInitFn>(library_.get(), "MEKInit");
        const auto establish =
            OrvexWebAPI::ExportedFunction<MEKEstablishSessionFn>(library_.get(), "MEKEstablishSession");
        const auto registerEvents =
            OrvexWebAPI::ExportedFunction<MEKRegisterEventsFn>(library_.get(), "MEKRegisterEvents");
        uint32_t initHandle = 0;
        ASSERT_EQ(init(0, nullptr, &initHandle), kMekOk);
        const uint32_t request[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)), 0xFFFF, initHandle};
        uint32_t session = 0;
        ASSERT_EQ(establish(request, &session), kMekOk);
        OrvexWebAPI::OpenDisplayEvents(window_);
        const uint32_t mask = 2;
        ASSERT_EQ(registerEvents(session, &mask, OrvexWebAPI::OnDisplayEvent, window_), kMekOk);
        OrvexWebAPI::DisplayEventHook::Hold(static_cast<CzorPlugin*>(plugin_.Get()));
        fire_ = OrvexWebAPI::ExportedFunction<SIM_FireDisplayEventsFn>(library_.get(), "SIM_FireDisplayEvents");
        ASSERT_NE(fire_, nullptr);
    }
    void TearDown() override {
        object_->Close(OLECLOSE_NOSAVE);
        object_->SetClientSite(nullptr);
        object_.Reset();
        plugin_.Reset();
        site_.Reset();
        library_.reset();
        OleApartment::TearDown();
    }

    bool SetCallback() {
        VARIANT callback = sink_.AsArgument();
        VARIANT_BOOL set = VARIANT_FALSE;
        EXPECT_HRESULT_SUCCEEDED(plugin_->setDisplayEventsCallback(&callback, &set));
        return set == VARIANT_TRUE;
    }

    ZorTest::HostWindow host_;
    // The page's function; outlives the control that holds it.
    EventSink sink_;
    UniqueModule library_;
    ComPtr<IzorPlugin> plugin_;
    ComPtr<IOleObject> object_;
    ComPtr<ControlTestSite> site_;
    HWND window_ = nullptr;
    SIM_FireDisplayEventsFn fire_ = nullptr;
};

struct Record {
    uint32_t status;
    uint32_t flags;
    bool delivered;
};

TEST_F(DisplayEvents, OnlyReadyRecordsWithAnEventFlagReachTheFunction) {
    const Record records[] = {
        {0, 1, true},  {36, 1, true},  {36, 2, true},    {0, 3, true},   {36, 0xFD, true},
        {5, 1, false}, {36, 0, false}, {0, 0xFC, false}, {35, 3, false}, {37, 1, false},
    };
    ASSERT_TRUE(SetCallback());
    for (const Record& record : records) {
        SCOPED_TRACE("status " + std::to_string(record.status) + ", flags " + std::to_string(record.flags));
        sink_.events.clear();
        ASSERT_EQ(fire_(record.status, record.flags, 1, 0), kMekOk);
        ZorTest::PumpUntil([&] { return !sink_.events.empty(); }, record.delivered ? 5000 : 300);
        ASSERT_EQ(sink_.events.size(), record.delivered ? 1u : 0u);
        if (!record.delivered) continue;
        EXPECT_EQ(sink_.events[0].callback, 0);
        EXPECT_EQ(sink_.events[0].thread, GetCurrentThreadId());
    }
}

TEST_F(DisplayEvents, SeveralRecordsFromTheLibrarysThreadEachArriveOnce) {
    ASSERT_TRUE(SetCallback());
    ASSERT_EQ(fire_(36, 1, 20, 1), kMekOk);
    EXPECT_TRUE(ZorTest::PumpUntil([&] { return sink_.events.size() >= 20; }, 10000));
    ZorTest::PumpFor(100);
    EXPECT_EQ(sink_.events.size(), 20u);
}

// A page's thread that looks at its queue before it takes a message sees the
// event message twice; the function is called once.
TEST_F(DisplayEvents, AMessagePeekedBeforeItIsTakenCallsTheFunctionOnce) {
    ASSERT_TRUE(SetCallback());
    ASSERT_EQ(fire_(36, 1, 1, 0), kMekOk);
    MSG message;
    const auto queued = [&] {
        return PeekMessageW(&message, window_, OrvexWebAPI::kDisplayEventMessage, OrvexWebAPI::kDisplayEventMessage,
                            PM_NOREMOVE) != FALSE;
    };
    const ULONGLONG start = GetTickCount64();
    while (!queued() && GetTickCount64() - start < 5000) Sleep(1);
    ASSERT_TRUE(queued());
    EXPECT_TRUE(sink_.events.empty());
    ZorTest::PumpFor(50);
    EXPECT_EQ(sink_.events.size(), 1u);
}

// The message carries nothing: any program on the desktop can post one to
// the control's window. Only those the library's events posted call the
// function.
TEST_F(DisplayEvents, AMessageNoLibraryEventPostedCallsNothing) {
    ASSERT_TRUE(SetCallback());
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(PostMessageA(window_, OrvexWebAPI::kDisplayEventMessage, 0, 0));
    ZorTest::PumpFor(100);
    EXPECT_TRUE(sink_.events.empty());
    ASSERT_EQ(fire_(36, 1, 1, 0), kMekOk);
    EXPECT_TRUE(ZorTest::PumpUntil([&] { return !sink_.events.empty(); }, 5000));
    ASSERT_TRUE(PostMessageA(window_, OrvexWebAPI::kDisplayEventMessage, 0, 0));
    ZorTest::PumpFor(100);
    ASSERT_EQ(sink_.events.size(), 1u);
    EXPECT_EQ(sink_.events[0].callback, 0);
}

// Without a display-events function nothing is called and the message goes on
// to the window; a function set later gets the next event.
TEST_F(DisplayEvents, WithoutAFunctionTheEventGoesOnToTheWindow) {
    ASSERT_EQ(fire_(36, 1, 1, 0), kMekOk);
    ZorTest::PumpFor(200);
    ASSERT_TRUE(SetCallback());
    EXPECT_TRUE(sink_.events.empty());
    ASSERT_EQ(fire_(0, 1, 1, 0), kMekOk);
    EXPECT_TRUE(ZorTest::PumpUntil([&] { return !sink_.events.empty(); }, 5000));
}

}  // namespace
