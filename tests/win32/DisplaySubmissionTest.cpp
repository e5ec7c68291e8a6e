// mekSubmitButton, mekCancelButton, mekClearButton,
// mekProcessSubmitAndGetResponse and mekSendRecv against the simulated
// device: what it is handed, what it answers, and lengths from script or
// from the library that do not fit.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "RemoteFrame.h"
#include "framework/ExportedFunction.h"
#include "framework/Owners.h"
#include "script/Base64.h"

using DisplayTesting::Answer;
using DisplayTesting::AnswerOf;
using DisplayTesting::DisplayControl;
using DisplayTesting::IntProperty;
using DisplayTesting::TextProperty;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

namespace {

// Runs the submission methods on one open control and compares what script gets back with what the
// simulated device recorded. The fixture opens the control before each test; a test then usually
// creates an image, because the buttons and the response act on the one shown. Device counters
// keep growing within a test, so they are compared with a value read just before the call. Entered
// input comes back as Base64 text, and variables of the process make the simulator report lengths
// that do not fit.
constexpr RECT kPlace{0, 0, 320, 240};
// Shows up again as the "77:" in front of each response, and tells the simulator which image the
// entered digits belong to.
constexpr ULONG kImageId = 77;
// The session the device opens first after a reset.
constexpr uint32_t kFirstSession = 0x53000001;

// Widens unit by unit without a code page, so it is right for ASCII only, which Base64 text is.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::wstring Base64Of(const std::vector<uint8_t>& bytes) {
    return Wide(OrvexWebAPI::EncodeBase64(bytes.data(), bytes.size()));
}

// For expected responses: "77:" becomes "Nzc6".
std::wstring Base64Of(const std::string& text) { return Base64Of(std::vector<uint8_t>(text.begin(), text.end())); }

// Sets a variable of this process for one scope: the simulator reads it in the calling process.
class ScopedVariable {
public:
    explicit ScopedVariable(const char* name) : name_(name) { SetEnvironmentVariableA(name_, "1"); }
    // Runs as well when a failed ASSERT leaves the test early, so the setting cannot leak into
    // later tests. The variable is removed, not put back to an earlier value.
    ~ScopedVariable() { SetEnvironmentVariableA(name_, nullptr); }
    // A copy would remove the variable at its own end, while the first object's scope still counts
    // on it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Not a copy of the text: the name must outlive the object, as the simulator's constants do.
    const char* name_;
};

class DisplaySubmission : public DisplayTesting::DisplayEnvironment {
protected:
    void SetUp() override {
        // Has to come first, since the lookup below needs the loaded simulator.
        DisplayEnvironment::SetUp();
        enterDigits_ =
            OrvexWebAPI::ExportedFunction<ZorSimDisplayEnterDigitsFn>(simulator_.get(), "ZorSimDisplayEnterDigits");
        // A fatal failure in SetUp keeps the test body from running, so no test calls a null
        // pointer.
        ASSERT_NE(enterDigits_, nullptr);
        OpenControl(kPlace);
    }
    void TearDown() override {
        // The control goes before the environment it lives in, the reverse of SetUp.
        CloseControl();
        DisplayEnvironment::TearDown();
    }

    // An image of that kind, with 4 captcha digits for kind 3.
    Answer CreateImage(LONG kind) {
        UniqueBstr position(SysAllocString(L"{10,10}")), size(SysAllocString(L"{200,180}")),
            buttons(SysAllocString(L"{40,30}"));
        UniqueVariant result;
        // EXPECT and not ASSERT, because GoogleTest's fatal checks can't be used in a function
        // that returns a value. The helpers below return void and hand the result out by reference
        // for that reason.
        EXPECT_HRESULT_SUCCEEDED((*control_)->mekCreateStdImage(kind, kImageId, position.get(), size.get(), 0x203040,
                                                                buttons.get(), 0x1080F0, 0, 0xFFEE00, 4, nullptr,
                                                                nullptr, 0, nullptr, result.get()));
        return AnswerOf(*result.get());
    }

    void SubmitButton(const wchar_t* text, UniqueVariant& result) {
        // Null stays a null BSTR while L"" becomes an allocated empty one, so the cases can try
        // both forms of "no text".
        UniqueBstr captcha(text != nullptr ? SysAllocString(text) : nullptr);
        ASSERT_HRESULT_SUCCEEDED((*control_)->mekSubmitButton(captcha.get(), result.get()));
    }

    void GetResponse(UniqueVariant& result) {
        ASSERT_HRESULT_SUCCEEDED((*control_)->mekProcessSubmitAndGetResponse(result.get()));
    }

    void SendRecv(LONG dataType, const std::wstring* input, LONG expected, ULONG command, UniqueVariant& result) {
        // The length is passed explicitly, and a null input stays a null BSTR, apart from an empty
        // string.
        UniqueBstr text(input != nullptr ? SysAllocStringLen(input->data(), static_cast<UINT>(input->size()))
                                         : nullptr);
        ASSERT_HRESULT_SUCCEEDED((*control_)->mekSendRecv(dataType, text.get(), expected, command, result.get()));
    }

    // Enters digits on a shown image from the simulator's side, in place of a user at the pad.
    ZorSimDisplayEnterDigitsFn enterDigits_ = nullptr;
};

// The image's kind decides: 3 hands over the captcha text and refuses to go without one, 1 and 2
// submit with no text whatever script passes, and 5 answers null without a call.
TEST_F(DisplaySubmission, SubmitButtonHandsTheDeviceWhatEachKindSubmits) {
    const struct {
        const char* name;
        LONG kind;
        const wchar_t* text;
        bool isNull;
        // A null answer is expected to read as -1 and -1. The pair 12 and -1 is a refusal by the
        // control itself, so the device's count stays put.
        LONG pluginRetCode, fnRetCode;
        bool called;
        uint32_t length;
        bool hadText;
        std::wstring units;
    } cases[] = {
        {"captcha with its text", 3, L"4711", false, 0, 0, true, 4, true, L"4711"},
        {"captcha with text outside ASCII", 3, L"A\u00E9\u20AC1", false, 0, 0, true, 4, true, L"A\u00E9\u20AC1"},
        {"captcha without text", 3, L"", false, 12, -1, false, 0, false, L""},
        {"captcha with no string", 3, nullptr, false, 12, -1, false, 0, false, L""},
        {"PIN pad ignores its text", 1, L"999", false, 0, 0, true, 0, false, L""},
        {"shuffled PIN pad ignores its text", 2, L"123", false, 0, 0, true, 0, false, L""},
        {"PIN pad with no string", 1, nullptr, false, 0, 0, true, 0, false, L""},
        {"an image of another kind", 5, L"1", true, -1, -1, false, 0, false, L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // What a submit does depends on the image, so each case creates its own; there is no reset
        // between cases.
        CreateImage(c.kind);
        const uint32_t before = Device().submitCalls;
        UniqueVariant result;
        SubmitButton(c.text, result);
        const Answer answer = AnswerOf(*result.get());
        EXPECT_EQ(answer.isNull, c.isNull);
        EXPECT_EQ(answer.pluginRetCode, c.pluginRetCode);
        EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        const ZorSimDisplayView device = Device();
        ASSERT_EQ(device.submitCalls, before + (c.called ? 1 : 0));
        // Without a call the device's last fields still describe an earlier case.
        if (!c.called) continue;
        EXPECT_EQ(device.lastSubmitLength, c.length);
        EXPECT_EQ(device.lastSubmitHadText, c.hadText ? 1u : 0u);
        // Compares just the expected units; for the pads that is an empty range, and the length
        // and the missing text above carry the check.
        EXPECT_EQ(std::wstring(device.lastSubmitText, device.lastSubmitText + c.units.size()), c.units);
    }
}

TEST_F(DisplaySubmission, TheResponseCarriesWhatWasEntered) {
    ASSERT_EQ(CreateImage(1).fnRetCode, 0);
    const auto expectResponse = [&](const char* what, const std::string& response) {
        SCOPED_TRACE(what);
        UniqueVariant result;
        GetResponse(result);
        const Answer answer = AnswerOf(*result.get());
        EXPECT_EQ(answer.pluginRetCode, 0);
        EXPECT_EQ(answer.fnRetCode, 0);
        EXPECT_EQ(TextProperty(*result.get(), L"ClientInput"), Base64Of(response));
    };
    const uint32_t before = Device().responseCalls;
    expectResponse("nothing entered", "77:");
    // One response takes two library calls, the first for the length and the second for the text
    // itself.
    EXPECT_EQ(Device().responseCalls, before + 2);
    ASSERT_EQ(enterDigits_(kFirstSession, kImageId, "12"), 0);
    // Entries add up: "12" and then "34" make "1234".
    ASSERT_EQ(enterDigits_(kFirstSession, kImageId, "34"), 0);
    expectResponse("four digits entered", "77:1234");

    UniqueVariant submitted;
    SubmitButton(nullptr, submitted);
    EXPECT_EQ(AnswerOf(*submitted.get()).fnRetCode, 0);
    expectResponse("submitting a pad keeps its input", "77:1234");

    UniqueVariant cleared;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekClearButton(cleared.get()));
    EXPECT_EQ(AnswerOf(*cleared.get()).fnRetCode, 0);
    expectResponse("cleared", "77:");

    // For a captcha the submitted text itself becomes the input; no digits are entered on this
    // image.
    ASSERT_EQ(CreateImage(3).fnRetCode, 0);
    UniqueVariant typed;
    SubmitButton(L"5150", typed);
    expectResponse("a captcha's submitted text", "77:5150");
}

TEST_F(DisplaySubmission, WithoutAnImageTheResponseIsEmpty) {
    const uint32_t before = Device().responseCalls;
    UniqueVariant result;
    GetResponse(result);
    // No length came back: the library is not asked again.
    EXPECT_EQ(Device().responseCalls, before + 1);
    const Answer answer = AnswerOf(*result.get());
    // The call went through, so the plugin's code is 0 and the library's complaint stands in the
    // second code alone.
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, ZorSimDisplay::kNoSuchImage);
    EXPECT_EQ(TextProperty(*result.get(), L"ClientInput"), L"");
}

TEST_F(DisplaySubmission, AResponseLongerThanItsBufferIsNotRead) {
    ASSERT_EQ(CreateImage(1).fnRetCode, 0);
    // Set after the image is there, so that the overstated length concerns the response only.
    const ScopedVariable overstate(ZorSimDisplay::kOverstateLengthsVariable);
    UniqueVariant result;
    GetResponse(result);
    const Answer answer = AnswerOf(*result.get());
    // The length reported is larger than the buffer handed over; reading that much would run past
    // its end, hence 13 and an empty text.
    EXPECT_EQ(answer.pluginRetCode, 13);
    EXPECT_EQ(TextProperty(*result.get(), L"ClientInput"), L"");
}

TEST_F(DisplaySubmission, CancelReleasesTheImageAndKeepsTheFlags) {
    ASSERT_EQ(CreateImage(1).fnRetCode, 0);
    UniqueVariant cancelled;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekCancelButton(cancelled.get()));
    const Answer answer = AnswerOf(*cancelled.get());
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, 0);
    EXPECT_EQ(Device().shownImages, 0u);
    // The image still counts as shown: a repaint reaches the device, which has none.
    UniqueVariant repaint;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(repaint.get()));
    EXPECT_EQ(AnswerOf(*repaint.get()).fnRetCode, ZorSimDisplay::kNoSuchImage);
}

TEST_F(DisplaySubmission, SendRecvHandsOverDecodedInputAndAnswersTheReply) {
    // A channel setup frame for identifier "a": the device answers its stream key.
    const std::vector<uint8_t> channel = {0, 1, 'a', 0, 0};
    // Computed by the simulator from the same frame, so the expected reply follows its rule and no
    // key is written out here.
    const std::vector<uint8_t> key = ZorSimDisplay::StreamKeyFor(channel.data(), channel.size());
    const std::wstring channelText = Base64Of(channel);
    const std::wstring empty;
    const std::wstring fiveBytes = L"AQIDBAU=";
    // Each 4 characters decode to 3 bytes: 100000 / 4 * 3 = 75000. The limit is on the text, not
    // on the decoded bytes.
    const std::wstring longest(100000, L'A');  // 75000 bytes
    // The next length that is still whole Base64, so a refusal can come from the length and not
    // from a broken last group.
    const std::wstring tooLong(100004, L'A');
    const struct {
        const char* name;
        LONG dataType;
        const std::wstring* input;
        // Passed on as the reply's capacity, which must lie in a range: -1 and 0x3FFFFFFF are
        // refused before the device is called.
        LONG expected;
        bool isNull;
        // The 12 comes with -1 when the input is too long and with 34 when the expected length is
        // out of range.
        LONG pluginRetCode, fnRetCode;
        std::wstring b64;
        LONG length;
        bool called;
        // Bytes after decoding: the 8 characters of "AQIDBAU=" arrive as 5.
        uint32_t inputLength;
    } cases[] = {
        {"channel setup", 250, &channelText, 32, false, 0, 0, Base64Of(key), 35, true, 5},
        // "Length" is the room for the text, not its length.
        {"five bytes echoed", 1, &fiveBytes, 16, false, 0, 0, L"AQIDBAU=\n", 13, true, 5},
        {"echo with too little room", 1, &fiveBytes, 4, false, 0, ZorSimDisplay::kBufferTooSmall, L"<none>", -1, true,
         5},
        {"reply buffer too small", 250, &channelText, 8, false, 0, ZorSimDisplay::kBufferTooSmall, L"<none>", -1, true,
         5},
        {"no input", 7, &empty, 16, false, 0, 0, L"<none>", -1, true, 0},
        {"missing input", 7, nullptr, 0, false, 0, 0, L"<none>", -1, true, 0},
        {"the longest input", 7, &longest, 0, false, 0, 0, L"<none>", -1, true, 75000},
        {"input longer than 100000 bytes", 7, &tooLong, 0, false, 12, -1, L"<none>", -1, false, 0},
        {"negative expected length", 250, &channelText, -1, false, 12, 34, L"<none>", -1, false, 0},
        {"expected length whose text size would not fit", 250, &channelText, 0x3FFFFFFF, false, 12, 34, L"<none>", -1,
         false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = Device().sendRecvCalls;
        UniqueVariant result;
        SendRecv(c.dataType, c.input, c.expected, 9, result);
        const Answer answer = AnswerOf(*result.get());
        EXPECT_EQ(answer.isNull, c.isNull);
        EXPECT_EQ(answer.pluginRetCode, c.pluginRetCode);
        EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        EXPECT_EQ(TextProperty(*result.get(), L"b64MekData"), c.b64);
        EXPECT_EQ(IntProperty(*result.get(), L"Length"), c.length);
        const ZorSimDisplayView device = Device();
        // Fatal, because the fields read below mean something only if exactly this case's call was
        // counted.
        ASSERT_EQ(device.sendRecvCalls, before + (c.called ? 1 : 0));
        if (!c.called) continue;
        EXPECT_EQ(device.lastDataType, static_cast<uint32_t>(c.dataType));
        EXPECT_EQ(device.lastCommandId, 9u);
        EXPECT_EQ(device.lastReplyCapacity, static_cast<uint32_t>(c.expected));
        EXPECT_EQ(device.lastInputLength, c.inputLength);
        // Null and empty input look the same to the device: length 0 and no data given.
        EXPECT_EQ(device.lastInputGiven, c.inputLength != 0 ? 1u : 0u);
    }
}

TEST_F(DisplaySubmission, AReplyLongerThanItsBufferIsNotRead) {
    const std::vector<uint8_t> channel = {0, 1, 'a', 0, 0};
    const std::wstring channelText = Base64Of(channel);
    const ScopedVariable overstate(ZorSimDisplay::kOverstateLengthsVariable);
    // In the table above type 250 brings a reply and type 7 none; an overstated length has to end
    // in 13 for both.
    for (const LONG dataType : {250, 7}) {
        SCOPED_TRACE(dataType);
        UniqueVariant result;
        SendRecv(dataType, &channelText, 32, 1, result);
        EXPECT_EQ(AnswerOf(*result.get()).pluginRetCode, 13);
        EXPECT_EQ(TextProperty(*result.get(), L"b64MekData"), L"<none>");
    }
}

// Without the library every method that reaches it answers 10 and 34.
TEST_F(DisplaySubmission, WithoutTheLibrary) {
    // Goes through the fixture's control while the folder is still good. The second control is
    // made after the change and finds no library there.
    ASSERT_EQ(CreateImage(3).fnRetCode, 0);
    installFolder_.SetText(L"C:\\no-such-folder");
    DisplayControl without(host_.get(), kPlace);
    without.Activate();
    UniqueBstr text(SysAllocString(L"AQIDBAU=")), position(SysAllocString(L"{1,2}")), captcha(SysAllocString(L"12"));
    const struct {
        const char* name;
        std::function<HRESULT(VARIANT*)> call;
    } cases[] = {
        {"mekCancelButton", [&](VARIANT* out) { return without->mekCancelButton(out); }},
        {"mekClearButton", [&](VARIANT* out) { return without->mekClearButton(out); }},
        {"mekProcessSubmitAndGetResponse", [&](VARIANT* out) { return without->mekProcessSubmitAndGetResponse(out); }},
        {"mekSendRecv", [&](VARIANT* out) { return without->mekSendRecv(1, text.get(), 16, 1, out); }},
        {"mekSubmitFrame", [&](VARIANT* out) { return without->mekSubmitFrame(1, position.get(), text.get(), out); }},
        {"mekProcessRemoteMekMessage",
         [&](VARIANT* out) {
             return without->mekProcessRemoteMekMessage(text.get(), 1, text.get(), nullptr, nullptr, text.get(),
                                                        position.get(), position.get(), out);
         }},
    };
    // The fixture's simulator stays loaded, so its counters can still be read although the new
    // control cannot reach it.
    const ZorSimDisplayView before = Device();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant result;
        ASSERT_HRESULT_SUCCEEDED(c.call(result.get()));
        const Answer answer = AnswerOf(*result.get());
        EXPECT_EQ(answer.pluginRetCode, 10);
        EXPECT_EQ(answer.fnRetCode, 34);
    }
    const ZorSimDisplayView after = Device();
    // Equal counters show that the 10 and 34 came from the control alone and that nothing reached
    // the device on the way.
    EXPECT_EQ(after.responseCalls, before.responseCalls);
    EXPECT_EQ(after.sendRecvCalls, before.sendRecvCalls);
    EXPECT_EQ(after.frameCalls, before.frameCalls);
}

}  // namespace
