// The simulated display's event records, called as the control calls the
// library: none reaches the callback once its session is closed or the
// device deinitialised, a close waits for a call in progress, and input on
// an image fires the records a device would.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "DisplaySimulatorInterface.h"
#include "display/StdImageRecord.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "support/DisplaySimulatorFolder.h"

using OrvexWebAPI::ExportedFunction;

namespace {

struct Seen {
    uint32_t status;
    uint32_t flags;
    uint32_t window;
};

// What the callback was handed, and what it does besides, from the
// simulator's threads.
struct Callback {
    std::mutex lock;
    std::vector<Seen> records;
    std::function<void()> during;
    std::atomic<bool> entered{false};
    std::atomic<bool> returned{false};
};
Callback theCallback;

uint32_t MEK_API OnRecord(const void* record) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    Seen seen{};
    seen.flags = bytes[0];
    std::memcpy(&seen.status, bytes + 12, sizeof seen.status);
    std::memcpy(&seen.window, bytes + 16, sizeof seen.window);
    std::function<void()> during;
    {
        std::lock_guard<std::mutex> guard(theCallback.lock);
        theCallback.records.push_back(seen);
        during = theCallback.during;
    }
    theCallback.entered = true;
    if (during) during();
    theCallback.returned = true;
    return 1;
}

size_t RecordCount() {
    std::lock_guard<std::mutex> guard(theCallback.lock);
    return theCallback.records.size();
}

std::vector<Seen> Records() {
    std::lock_guard<std::mutex> guard(theCallback.lock);
    return theCallback.records;
}

bool WaitFor(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG start = GetTickCount64();
    while (!done()) {
        if (GetTickCount64() - start > timeoutMs) return false;
        Sleep(5);
    }
    return true;
}

// What a page or the user does to an image.
struct Step {
    enum Kind { Enter, Press, Submit, SubmitText, Release, Clear } kind;
    const char* text;  // the digits entered or pressed, the text submitted
};

struct DestroyWindowTraits {
    using Handle = HWND;
    static Handle Invalid() { return nullptr; }
    static void Close(Handle h) { DestroyWindow(h); }
};

class DisplaySimulatorEvents : public ::testing::Test {
public:
    void SetUp() override {
        theCallback.records.clear();
        theCallback.during = nullptr;
        theCallback.entered = false;
        theCallback.returned = false;
        const std::wstring path = DisplayTesting::SimulatorFolder("full") + L"\\zorMek.dll";
        library_.reset(LoadLibraryW(path.c_str()));
        ASSERT_TRUE(library_);
        Reset();
        window_.reset(CreateWindowExW(0, L"STATIC", L"display", WS_POPUP, 0, 0, 320, 240, nullptr, nullptr,
                                      nullptr, nullptr));
        ASSERT_TRUE(window_);
        ASSERT_EQ(Call<MEKInitFn>("MEKInit", 1, nullptr, &initHandle_), kMekOk);
        const uint32_t request[] = {WindowWord(), 0xFFFF, initHandle_};
        ASSERT_EQ(Call<MEKEstablishSessionFn>("MEKEstablishSession", request, &session_), kMekOk);
    }
    void TearDown() override {
        Reset();
        window_.reset();
        library_.reset();
    }

    template <class Function, class... Arguments>
    MekStatus Call(const char* name, Arguments... arguments) {
        const auto function = ExportedFunction<Function>(library_.get(), name);
        EXPECT_NE(function, nullptr) << name;
        return function == nullptr ? -1 : function(arguments...);
    }

    void Reset() { ExportedFunction<ZorSimDisplayResetFn>(library_.get(), "ZorSimDisplayReset")(); }
    ZorSimDisplayView Read() {
        ZorSimDisplayView view{};
        ExportedFunction<ZorSimDisplayReadFn>(library_.get(), "ZorSimDisplayRead")(&view);
        return view;
    }

    uint32_t WindowWord() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_.get())); }

    MekStatus Register() {
        const uint32_t mask = 2;
        return Call<MEKRegisterEventsFn>("MEKRegisterEvents", session_, &mask, OnRecord, window_.get());
    }
    MekStatus Fire(uint32_t count, uint32_t intervalMs) {
        return Call<SIM_FireDisplayEventsFn>("SIM_FireDisplayEvents", 36u, 1u, count, intervalMs);
    }
    MekStatus Close() { return Call<MEKCloseSessionFn>("MEKCloseSession", session_); }
    MekStatus DeInit() { return Call<MEKDeInitFn>("MEKDeInit", initHandle_); }

    // A standard image of that kind and id at {0,0}, 200 x 180, buttons 40 x 30.
    MekStatus ShowImage(uint8_t kind, uint32_t imageId, uint8_t length) {
        OrvexWebAPI::StdImageFields fields;
        fields.imageType = kind;
        fields.imageId = imageId;
        fields.imageSize = {200, 180};
        fields.buttonSize = {40, 30};
        fields.captchaLength = length;
        const std::vector<uint8_t> record = OrvexWebAPI::BuildStdImageRecord(fields, nullptr, 0);
        const uint16_t position[] = {0, 0};
        return Call<MEKCreateStdImageFn>("MEKCreateStdImage", session_, position, record.data(),
                                         static_cast<uint32_t>(record.size()), 0u, 0u);
    }
    // A one-pixel frame, with a key that masks nothing.
    MekStatus ShowFrame(uint32_t imageId) {
        const uint8_t key[] = {0};
        if (const MekStatus status = Call<MEKSetStreamKeyFn>("MEKSetStreamKey", session_, 1u, key); status != kMekOk)
            return status;
        const uint8_t frame[] = {1, 0, 1, 0, 0x10, 0x20, 0x30};
        const uint16_t position[] = {0, 0};
        return Call<MEKSubmitFrameFn>("MEKSubmitFrame", session_, imageId, position,
                                      static_cast<uint32_t>(sizeof frame), frame);
    }
    // A press and its release in the middle of the digit's button.
    MekStatus Press(uint32_t imageId, char digit) {
        const ZorSimDisplayView view = Read();
        for (uint32_t i = 0; i < view.lastButtonCount; ++i) {
            const int32_t* button = view.lastButtons[i];
            if (button[0] != digit - '0') continue;
            const uint16_t point[] = {static_cast<uint16_t>((button[1] + button[3]) / 2),
                                      static_cast<uint16_t>((button[2] + button[4]) / 2)};
            const MekStatus down = Call<MEKMouseDownFn>("MEKMouseDown", session_, imageId, point);
            return down != kMekOk ? down : Call<MEKMouseUpFn>("MEKMouseUp", session_, imageId, point);
        }
        return -1;
    }
    MekStatus Run(uint32_t imageId, const Step& step) {
        const std::wstring wide(step.text, step.text + std::strlen(step.text));
        switch (step.kind) {
            case Step::Enter:
                return Call<ZorSimDisplayEnterDigitsFn>("ZorSimDisplayEnterDigits", session_, imageId, step.text);
            case Step::Press: return Press(imageId, step.text[0]);
            case Step::Submit:
                return Call<MEKSubmitInputFn>("MEKSubmitInput", session_, imageId, 0u,
                                              static_cast<const wchar_t*>(nullptr));
            case Step::SubmitText:
                return Call<MEKSubmitInputFn>("MEKSubmitInput", session_, imageId,
                                              static_cast<uint32_t>(wide.size()), wide.c_str());
            case Step::Release: return Call<MEKReleaseImageFn>("MEKReleaseImage", session_, imageId);
            case Step::Clear: return Call<MEKClearInputFn>("MEKClearInput", session_, imageId);
        }
        return -1;
    }
    std::string Response(uint32_t imageId) {
        uint8_t buffer[64] = {};
        uint32_t length = sizeof buffer;
        if (Call<MEKSubmitInputAndGetResponseFn>("MEKSubmitInputAndGetResponse", session_, imageId, &length, buffer) !=
            kMekOk)
            return "(refused)";
        return std::string(reinterpret_cast<const char*>(buffer), length);
    }

    OrvexWebAPI::UniqueModule library_;
    OrvexWebAPI::UniqueHandle<DestroyWindowTraits> window_;
    uint32_t initHandle_ = 0;
    uint32_t session_ = 0;
};

// Ten records 50 ms apart; the session goes after the first has arrived.
TEST_F(DisplaySimulatorEvents, NoRecordReachesTheCallbackOnceTheSessionHasGone) {
    const struct {
        const char* name;
        MekStatus (DisplaySimulatorEvents::*end)();
    } ends[] = {{"close", &DisplaySimulatorEvents::Close}, {"deinit", &DisplaySimulatorEvents::DeInit}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        ASSERT_EQ(Register(), kMekOk);
        ASSERT_EQ(Fire(10, 50), kMekOk);
        ASSERT_TRUE(WaitFor([] { return RecordCount() >= 1; }, 5000));
        ASSERT_EQ((this->*end.end)(), kMekOk);
        const size_t atEnd = RecordCount();
        Sleep(400);
        EXPECT_EQ(RecordCount(), atEnd);
        EXPECT_LT(atEnd, 10u);
        EXPECT_EQ(Fire(1, 0), ZorSimDisplay::kInvalidArgument);
        Sleep(100);
        EXPECT_EQ(RecordCount(), atEnd);
        ASSERT_EQ(Call<MEKInitFn>("MEKInit", 1, nullptr, &initHandle_), kMekOk);
        const uint32_t request[] = {WindowWord(), 0xFFFF, initHandle_};
        ASSERT_EQ(Call<MEKEstablishSessionFn>("MEKEstablishSession", request, &session_), kMekOk);
    }
}

TEST_F(DisplaySimulatorEvents, NoRecordReachesTheCallbackAfterAReset) {
    ASSERT_EQ(Register(), kMekOk);
    ASSERT_EQ(Fire(10, 50), kMekOk);
    ASSERT_TRUE(WaitFor([] { return RecordCount() >= 1; }, 5000));
    Reset();
    const size_t atReset = RecordCount();
    Sleep(400);
    EXPECT_EQ(RecordCount(), atReset);
}

// The other session's records keep coming.
TEST_F(DisplaySimulatorEvents, ClosingOneSessionLeavesAnotherSessionsRecords) {
    ASSERT_EQ(Register(), kMekOk);
    const uint32_t first = session_;
    OrvexWebAPI::UniqueHandle<DestroyWindowTraits> other(
        CreateWindowExW(0, L"STATIC", L"other", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    const uint32_t request[] = {static_cast<uint32_t>(reinterpret_cast<uintptr_t>(other.get())), 0xFFFF, initHandle_};
    ASSERT_EQ(Call<MEKEstablishSessionFn>("MEKEstablishSession", request, &session_), kMekOk);
    ASSERT_EQ(Register(), kMekOk);
    ASSERT_EQ(Fire(4, 50), kMekOk);
    ASSERT_EQ(Call<MEKCloseSessionFn>("MEKCloseSession", first), kMekOk);
    EXPECT_TRUE(WaitFor([] { return RecordCount() == 4; }, 5000));
    ASSERT_EQ(Close(), kMekOk);
}

TEST_F(DisplaySimulatorEvents, ACloseReturnsOnlyOnceTheCallInProgressHasReturned) {
    theCallback.during = [] { Sleep(300); };
    ASSERT_EQ(Register(), kMekOk);
    ASSERT_EQ(Fire(3, 0), kMekOk);
    ASSERT_TRUE(WaitFor([] { return theCallback.entered.load(); }, 5000));
    ASSERT_EQ(Close(), kMekOk);
    EXPECT_TRUE(theCallback.returned);
    const size_t atClose = RecordCount();
    Sleep(400);
    EXPECT_EQ(RecordCount(), atClose);
    EXPECT_EQ(atClose, 1u);
}

// The callback closes its own session: nothing waits for itself, and the
// series ends.
TEST_F(DisplaySimulatorEvents, ACallbackMayCloseItsOwnSession) {
    const auto close = ExportedFunction<MEKCloseSessionFn>(library_.get(), "MEKCloseSession");
    const uint32_t session = session_;
    std::atomic<MekStatus> closed{-1};
    theCallback.during = [&] { closed = close(session); };
    ASSERT_EQ(Register(), kMekOk);
    ASSERT_EQ(Fire(3, 50), kMekOk);
    ASSERT_TRUE(WaitFor([] { return theCallback.returned.load(); }, 5000));
    EXPECT_EQ(closed, kMekOk);
    Sleep(300);
    EXPECT_EQ(RecordCount(), 1u);
}

constexpr uint32_t kImage = 77;
const Seen kComplete{kMekOk, ZorSimDisplay::kEntryCompleteFlags, 0};
const Seen kCancelled{static_cast<uint32_t>(ZorSimDisplay::kEntryCancelled), ZorSimDisplay::kEntryCancelledFlags, 0};

struct InputCase {
    const char* name;
    uint8_t kind;    // 0: a frame
    uint8_t length;  // the record's length byte
    std::vector<Step> steps;
    std::vector<Seen> records;  // each with the session's window
    const char* input;          // the response of the image still shown; none when it went
};

TEST_F(DisplaySimulatorEvents, InputOnAnImageFiresTheRecordsOfADevice) {
    const Step submit{Step::Submit, ""}, release{Step::Release, ""}, clear{Step::Clear, ""};
    const Step captcha{Step::SubmitText, "4711"};
    const auto enter = [](const char* digits) { return Step{Step::Enter, digits}; };
    const auto press = [](const char* digit) { return Step{Step::Press, digit}; };
    const InputCase cases[] = {
        {"PIN pressed to its length", 1, 4, {press("4"), press("7"), press("1"), press("0")}, {kComplete}, "4710"},
        {"PIN entered to its length on a shuffled pad", 2, 4, {enter("12"), enter("34")}, {kComplete}, "1234"},
        {"digits past the length are not taken", 1, 4, {enter("123456"), press("9")}, {kComplete}, "1234"},
        {"short of its length", 1, 4, {enter("123")}, {}, "123"},
        {"cleared and entered again", 1, 2, {enter("12"), clear, enter("34")}, {kComplete, kComplete}, "34"},
        {"a pad without a length", 1, 0, {enter("123456")}, {}, "123456"},
        {"released before its input was submitted", 1, 4, {enter("12"), release}, {kCancelled}, nullptr},
        {"released complete, unsubmitted", 1, 4, {enter("1234"), release}, {kComplete, kCancelled}, nullptr},
        {"released after its input was submitted", 1, 4, {enter("1234"), submit, release}, {kComplete}, nullptr},
        {"a captcha released unsubmitted", 3, 4, {release}, {kCancelled}, nullptr},
        {"a captcha released after its text", 3, 4, {captcha, release}, {}, nullptr},
        {"a frame released", 0, 0, {release}, {}, nullptr},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        theCallback.records.clear();
        ASSERT_EQ(Register(), kMekOk);
        ASSERT_EQ(c.kind == 0 ? ShowFrame(kImage) : ShowImage(c.kind, kImage, c.length), kMekOk);
        for (const Step& step : c.steps) ASSERT_EQ(Run(kImage, step), kMekOk) << step.kind << " " << step.text;
        EXPECT_TRUE(WaitFor([&] { return RecordCount() >= c.records.size(); }, 5000));
        Sleep(100);
        const std::vector<Seen> seen = Records();
        ASSERT_EQ(seen.size(), c.records.size());
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_EQ(seen[i].status, c.records[i].status) << i;
            EXPECT_EQ(seen[i].flags, c.records[i].flags) << i;
            EXPECT_EQ(seen[i].window, WindowWord()) << i;
        }
        if (c.input != nullptr) {
            EXPECT_EQ(Response(kImage), "77:" + std::string(c.input));
        }
        ASSERT_EQ(Close(), kMekOk);
        const uint32_t request[] = {WindowWord(), 0xFFFF, initHandle_};
        ASSERT_EQ(Call<MEKEstablishSessionFn>("MEKEstablishSession", request, &session_), kMekOk);
    }
}

// Without a registration input fires nothing, and the input is taken.
TEST_F(DisplaySimulatorEvents, ASessionWithoutEventsTakesInputSilently) {
    ASSERT_EQ(ShowImage(1, kImage, 4), kMekOk);
    ASSERT_EQ(Run(kImage, {Step::Enter, "1234"}), kMekOk);
    EXPECT_EQ(Response(kImage), "77:1234");
    ASSERT_EQ(Run(kImage, {Step::Enter, "5"}), kMekOk);
    ASSERT_EQ(Run(kImage, {Step::Release, ""}), kMekOk);
    Sleep(200);
    EXPECT_EQ(RecordCount(), 0u);
}

}  // namespace
