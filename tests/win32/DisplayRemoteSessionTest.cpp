// mekProcessRemoteMekMessage and mekSubmitFrame against the simulated
// device: the channel setup frame it receives (token from text or from the
// page origin's token file), the stream key it answers, the frames drawn
// into the control's window, and where the sequence stops.
#include <windows.h>
#include <urlmon.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "LiveBytes.h"
#include "RemoteFrame.h"
#include "TokenTestSupport.h"
#include "events/DisplayHooks.h"
#include "framework/Owners.h"
#include "script/Base64.h"
#include "support/ChildMode.h"
#include "support/ScratchAppData.h"

using DisplayTesting::Answer;
using DisplayTesting::AnswerOf;
using DisplayTesting::DisplayControl;
using Microsoft::WRL::ComPtr;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

namespace {

// Sends remote messages and single frames through a control to the simulated device and checks
// each stage. ChannelFrame builds the bytes the control is expected to send, and FrameText masks a
// picture with the key the device derives from those same bytes, so a frame fits one channel. The
// fixture's Remote, SubmitFrame and Repaint turn plain arguments into BSTRs and unpack the answer;
// Device() then shows how far the sequence went, and ExpectFrameAt what reached the window. Device
// counters accumulate, so tests compare them with a value taken before the call.
constexpr RECT kPlace{0, 0, 320, 240};
// 32 pixels at three bytes each, so a full frame carries 96 colour bytes.
constexpr int kFrameWidth = 8, kFrameHeight = 4;
// Marks the top-left pixel, so a frame drawn at the wrong place is noticed.
constexpr COLORREF kCorner = RGB(0xFF, 0x00, 0x00);
// The origin folder of https://bank.example/login.
constexpr char kTokenFolder[] = "ZOR_tokens\\https_bank.example\\";

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Widening char by char is enough, as base64 text is plain ASCII.
std::wstring Base64Of(const std::vector<uint8_t>& bytes) {
    const std::string text = OrvexWebAPI::EncodeBase64(bytes.data(), bytes.size());
    return std::wstring(text.begin(), text.end());
}

// Layout: identifier length in two bytes, high byte first, the identifier, the setup bytes with no
// length of their own, then the token's length and bytes. "abc" with "0123456789" and no token
// gives 2 + 3 + 10 + 2 = 17 bytes, starting 00 03 and ending 00 00. A length over 65535 would lose
// its upper bits, so neither text may be longer.
std::vector<uint8_t> ChannelFrame(const std::string& identifier, const std::string& setup, const std::string& token) {
    std::vector<uint8_t> frame = {static_cast<uint8_t>(identifier.size() >> 8),
                                  static_cast<uint8_t>(identifier.size())};
    frame.insert(frame.end(), identifier.begin(), identifier.end());
    frame.insert(frame.end(), setup.begin(), setup.end());
    frame.push_back(static_cast<uint8_t>(token.size() >> 8));
    frame.push_back(static_cast<uint8_t>(token.size()));
    frame.insert(frame.end(), token.begin(), token.end());
    return frame;
}

// An 8 x 4 frame in `colour` with a red top-left pixel, masked with the key
// the device answers the channel frame with; pixelBytes cuts or pads it.
std::wstring FrameText(const std::vector<uint8_t>& channel, COLORREF colour, int pixelBytesOff = 0) {
    ZorSimDisplay::RemoteFrame frame;
    frame.width = kFrameWidth;
    frame.height = kFrameHeight;
    for (int p = 0; p < kFrameWidth * kFrameHeight; ++p) {
        const COLORREF c = p == 0 ? kCorner : colour;
        frame.pixels.push_back(uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c));
    }
    std::vector<uint8_t> masked =
        ZorSimDisplay::EncodeRemoteFrame(frame, ZorSimDisplay::StreamKeyFor(channel.data(), channel.size()));
    masked.resize(masked.size() + pixelBytesOff);
    return Base64Of(masked);
}

// Each text missing when none.
struct RemoteArguments {
    // No value means a null BSTR, while L"" means an empty one. The control treats the two
    // differently, so tests have to choose deliberately.
    std::optional<std::wstring> identifier = L"YWJj";         // "abc"
    std::optional<std::wstring> setup = L"MDEyMzQ1Njc4OQ==";  // "0123456789"
    const wchar_t* token = nullptr;
    const wchar_t* tokenFile = nullptr;
    // Filled in by the tests, because a valid frame depends on the channel bytes and so on the
    // token.
    std::optional<std::wstring> frame = L"";
    const wchar_t* position = L"{20,30}";
    const wchar_t* size = L"{8,4}";
    ULONG imageId = 41;
};

BSTR Text(const wchar_t* text) { return text != nullptr ? SysAllocString(text) : nullptr; }
// Keeps an empty text apart from a missing one: L"" gives an allocated BSTR of length zero. The
// caller owns the result and puts it in a UniqueBstr.
BSTR Text(const std::optional<std::wstring>& text) { return text ? SysAllocString(text->c_str()) : nullptr; }

COLORREF PixelAt(HWND window, int x, int y) {
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

// The page address decides which origin folder a token file is looked up in, and this one matches
// kTokenFolder. Creating a URL moniker fetches nothing.
ComPtr<IMoniker> PageMoniker() {
    ComPtr<IMoniker> moniker;
    EXPECT_HRESULT_SUCCEEDED(CreateURLMoniker(nullptr, L"https://bank.example/login", &moniker));
    return moniker;
}

class DisplayRemote : public DisplayTesting::DisplayEnvironment {
protected:
    void SetUp() override {
        DisplayEnvironment::SetUp();
        base_ = ZorTest::ScratchBasePath();
        OpenControl(kPlace, PageMoniker());
    }
    void TearDown() override {
        // The control closes before the token files it may have read are deleted.
        CloseControl();
        for (const std::string& file : placed_) DeleteFileA(file.c_str());
        DisplayEnvironment::TearDown();
    }

    // The parts are joined as they stand, so base_ has to end in a separator. The path is noted
    // for TearDown to delete.
    void PlaceToken(const std::string& name, const std::string& bytes) {
        const std::string path = base_ + kTokenFolder + name;
        TokenTesting::PlaceFile(path, bytes);
        placed_.push_back(path);
    }

    // The UniqueBstr locals hold the texts until the call returns and free them afterwards.
    // ASSERT_ needs a void function, hence the result parameter.
    void Remote(const RemoteArguments& a, UniqueVariant& result) {
        UniqueBstr identifier(Text(a.identifier)), setup(Text(a.setup)), token(Text(a.token)),
            tokenFile(Text(a.tokenFile)), frame(Text(a.frame)), position(Text(a.position)), size(Text(a.size));
        ASSERT_HRESULT_SUCCEEDED((*control_)->mekProcessRemoteMekMessage(identifier.get(), a.imageId, setup.get(),
                                                                         token.get(), tokenFile.get(), frame.get(),
                                                                         position.get(), size.get(), result.get()));
    }

    // For tests that need the codes alone; the overload above does the call and its HRESULT check.
    Answer Remote(const RemoteArguments& a) {
        UniqueVariant result;
        Remote(a, result);
        return AnswerOf(*result.get());
    }

    // A null `frame` gives a null BSTR, while a pointer to an empty string gives an empty one;
    // SubmitFrameRefusals uses both.
    Answer SubmitFrame(LONG imageId, const wchar_t* position, const std::wstring* frame) {
        UniqueBstr at(Text(position)), bytes(frame != nullptr ? SysAllocString(frame->c_str()) : nullptr);
        UniqueVariant result;
        EXPECT_HRESULT_SUCCEEDED((*control_)->mekSubmitFrame(imageId, at.get(), bytes.get(), result.get()));
        return AnswerOf(*result.get());
    }

    Answer Repaint() {
        UniqueVariant result;
        EXPECT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(result.get()));
        return AnswerOf(*result.get());
    }

    // The frame's corner, a pixel of its colour, and the background right of it.
    void ExpectFrameAt(int x, int y, COLORREF colour) {
        const HWND window = control_->Window();
        // Runs pending paint messages first, so the pixels read are those of the settled window.
        ZorTest::PumpMessages();
        EXPECT_EQ(PixelAt(window, x, y), kCorner);
        EXPECT_EQ(PixelAt(window, x + 5, y + 2), colour);
        // The first column past the frame must still be background, which catches a frame drawn
        // too wide.
        EXPECT_EQ(PixelAt(window, x + kFrameWidth, y), GetSysColor(COLOR_WINDOW));
    }

    // The mouse hook's handle stands for the hooks as a whole.
    static bool HooksInstalled() { return OrvexWebAPI::DisplayHooks::Handles().mouse != nullptr; }

    std::string base_;
    std::vector<std::string> placed_;
};

// Runs the cases in one session, each message replacing the image of the one before, so one image
// is shown after each. Where both a token text and a token file are given, the text is used.
TEST_F(DisplayRemote, TheChannelFrameCarriesIdentifierSetupAndToken) {
    PlaceToken("remote", "file token");
    const struct {
        const char* name;
        const wchar_t* token;
        const wchar_t* tokenFile;
        std::string tokenBytes;
    } cases[] = {
        {"no token", nullptr, nullptr, ""},
        {"token from text", L"dGV4dCB0b2tlbg==", nullptr, "text token"},
        {"token text wins over a file", L"dGV4dCB0b2tlbg==", L"remote", "text token"},
        {"token from the origin's file", nullptr, L"remote", "file token"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", c.tokenBytes);
        RemoteArguments arguments;
        arguments.token = c.token;
        arguments.tokenFile = c.tokenFile;
        arguments.frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
        const Answer answer = Remote(arguments);
        EXPECT_EQ(answer.pluginRetCode, 0);
        EXPECT_EQ(answer.fnRetCode, 0);
        const ZorSimDisplayView device = Device();
        EXPECT_EQ(device.lastDataType, 250u);
        EXPECT_EQ(device.lastCommandId, 1u);
        EXPECT_EQ(device.lastReplyCapacity, 32u);
        // Fatal, since the next line reads that many bytes from the device's buffer.
        ASSERT_EQ(device.lastInputLength, channel.size());
        EXPECT_EQ(std::vector<uint8_t>(device.lastInput, device.lastInput + channel.size()), channel);
        // The key the device answered has to come back to it unchanged in the stream key call.
        const std::vector<uint8_t> key = ZorSimDisplay::StreamKeyFor(channel.data(), channel.size());
        ASSERT_EQ(device.lastStreamKeyLength, key.size());
        EXPECT_EQ(std::vector<uint8_t>(device.lastStreamKey, device.lastStreamKey + key.size()), key);
        EXPECT_EQ(device.lastFramePosition[0], 20);
        EXPECT_EQ(device.lastFramePosition[1], 30);
        EXPECT_EQ(device.shownImages, 1u);
        EXPECT_TRUE(HooksInstalled());
        ExpectFrameAt(20, 30, RGB(0x10, 0x20, 0x30));
    }
}

TEST_F(DisplayRemote, TheSequenceStopsWhereItsDataRunsOut) {
    const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
    const std::wstring frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
    // One more than a two-byte length can hold, so the control must refuse it before building the
    // channel frame.
    const std::string identifierOverLimit(65536, 'i');
    const std::string tokenOverLimit(65536, 't');
    const std::wstring identifierText = Base64Of(Bytes(identifierOverLimit));
    const std::wstring tokenText = Base64Of(Bytes(tokenOverLimit));
    // The last three numbers count the exchange, stream key and frame calls the device should see.
    // Once the device has been reached, the plugin code is 0 and the function code tells where it
    // ended: 34 when no frame was submitted, the device's own status when one was. Earlier
    // failures give plugin code 20 for the token file or 12 for an oversized text, with 34 and no
    // device call.
    const struct {
        const char* name;
        std::wstring identifier;
        const wchar_t* token;
        const wchar_t* tokenFile;
        std::wstring frame;
        const wchar_t* position;
        LONG pluginRetCode, fnRetCode;
        uint32_t exchanges, keys, frames;
    } cases[] = {
        // An identifier that decodes to no bytes: the device answers no key.
        {"no stream key", L"=", nullptr, nullptr, frame, L"{20,30}", 0, 34, 1, 0, 0},
        {"a position that does not parse", L"YWJj", nullptr, nullptr, frame, L"20,30", 0, 34, 1, 1, 0},
        {"a frame one byte short", L"YWJj", nullptr, nullptr, FrameText(channel, RGB(1, 2, 3), -1), L"{20,30}", 0,
         ZorSimDisplay::kMalformedFrame, 1, 1, 1},
        {"a token file that is not there", L"YWJj", nullptr, L"absent", frame, L"{20,30}", 20, 34, 0, 0, 0},
        {"a token file name with a path", L"YWJj", nullptr, L"..\\remote", frame, L"{20,30}", 20, 34, 0, 0, 0},
        {"an identifier over 65535 bytes", identifierText, nullptr, nullptr, frame, L"{20,30}", 12, 34, 0, 0, 0},
        {"a token over 65535 bytes", L"YWJj", tokenText.c_str(), nullptr, frame, L"{20,30}", 12, 34, 0, 0, 0},
    };
    PlaceToken("remote", "file token");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one session and its running counters, so each is measured from here.
        const ZorSimDisplayView before = Device();
        RemoteArguments arguments;
        arguments.identifier = c.identifier;
        arguments.token = c.token;
        arguments.tokenFile = c.tokenFile;
        arguments.frame = c.frame;
        arguments.position = c.position;
        const Answer answer = Remote(arguments);
        EXPECT_EQ(answer.pluginRetCode, c.pluginRetCode);
        EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        const ZorSimDisplayView device = Device();
        EXPECT_EQ(device.sendRecvCalls - before.sendRecvCalls, c.exchanges);
        EXPECT_EQ(device.streamKeyCalls - before.streamKeyCalls, c.keys);
        EXPECT_EQ(device.frameCalls - before.frameCalls, c.frames);
        // Nothing is up: no hooks, no image, and a repaint calls nothing.
        EXPECT_FALSE(HooksInstalled());
        EXPECT_EQ(device.shownImages, 0u);
        // This holds even for the short frame, which did reach the device: its image is released
        // again.
        EXPECT_EQ(Repaint().fnRetCode, 34);
    }
}

// An empty text is none: the sequence goes on without it, up to where the
// device's answers end it. Each case in a session of its own, since a run
// that ends early leaves its image released.
TEST_F(DisplayRemote, AnEmptyTextIsNoneAndTheSequenceGoesOnWithoutIt) {
    const std::vector<uint8_t> standard = ChannelFrame("abc", "0123456789", "");
    const struct {
        const char* name;
        // Blanks one or both texts of a valid set; `channel` is what the device should then
        // receive. Without setup bytes "abc" gives 2 + 3 + 2 = 7 bytes, and with neither text four
        // zero bytes remain.
        std::function<void(RemoteArguments&)> empty;
        std::vector<uint8_t> channel;
        LONG fnRetCode;
        uint32_t keys, frames;
    } cases[] = {
        {"setup message", [](RemoteArguments& a) { a.setup = L""; }, ChannelFrame("abc", "", ""), 0, 1, 1},
        // The device answers no stream key to a channel without an identifier.
        {"session identifier", [](RemoteArguments& a) { a.identifier = L""; }, ChannelFrame("", "0123456789", ""), 34,
         0, 0},
        {"both", [](RemoteArguments& a) { a.identifier = a.setup = L""; }, ChannelFrame("", "", ""), 34, 0, 0},
        {"frame", [](RemoteArguments& a) { a.frame = L""; }, standard, ZorSimDisplay::kMalformedFrame, 1, 1},
        {"frame position", [](RemoteArguments& a) { a.position = L""; }, standard, 34, 1, 0},
        {"image size", [](RemoteArguments& a) { a.size = L""; }, standard, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseControl();
        OpenControl(kPlace, PageMoniker());
        RemoteArguments arguments;
        arguments.frame = FrameText(c.channel, RGB(0x10, 0x20, 0x30));
        // Runs after the frame is set; the other way round, the "frame" case would have its empty
        // text overwritten.
        c.empty(arguments);
        // Taken after the control was reopened, so calls made while opening it aren't counted.
        const ZorSimDisplayView before = Device();
        const Answer answer = Remote(arguments);
        EXPECT_EQ(answer.pluginRetCode, 0);
        EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        const ZorSimDisplayView device = Device();
        EXPECT_EQ(device.sendRecvCalls - before.sendRecvCalls, 1u);
        ASSERT_EQ(device.lastInputLength, c.channel.size());
        EXPECT_EQ(std::vector<uint8_t>(device.lastInput, device.lastInput + c.channel.size()), c.channel);
        EXPECT_EQ(device.streamKeyCalls - before.streamKeyCalls, c.keys);
        EXPECT_EQ(device.frameCalls - before.frameCalls, c.frames);
    }
}

// In contrast to an empty text, a null one stops the call before the device is reached, and the
// answer is a null value with no codes to read.
TEST_F(DisplayRemote, AMissingRequiredTextAnswersNullAndCallsNothing) {
    const struct {
        const char* name;
        std::function<void(RemoteArguments&)> drop;
    } cases[] = {
        {"session identifier", [](RemoteArguments& a) { a.identifier.reset(); }},
        {"setup message", [](RemoteArguments& a) { a.setup.reset(); }},
        {"frame", [](RemoteArguments& a) { a.frame.reset(); }},
        {"frame position", [](RemoteArguments& a) { a.position = nullptr; }},
        {"image size", [](RemoteArguments& a) { a.size = nullptr; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RemoteArguments arguments;
        // Set before `drop`, which has to be able to remove it again.
        arguments.frame = FrameText(ChannelFrame("abc", "0123456789", ""), RGB(0x10, 0x20, 0x30));
        c.drop(arguments);
        const uint32_t before = Device().sendRecvCalls;
        EXPECT_TRUE(Remote(arguments).isNull);
        EXPECT_EQ(Device().sendRecvCalls, before);
    }
}

TEST_F(DisplayRemote, ASecondMessageReleasesTheFirstImage) {
    const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
    RemoteArguments first;
    first.frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(Remote(first).fnRetCode, 0);
    ExpectFrameAt(20, 30, RGB(0x10, 0x20, 0x30));

    RemoteArguments second;
    second.imageId = 42;
    second.position = L"{60,70}";
    second.frame = FrameText(channel, RGB(0x40, 0x50, 0x60));
    const Answer answer = Remote(second);
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, 0);
    // Still 1 after two messages, so the first image was released and not merely drawn over.
    EXPECT_EQ(Device().shownImages, 1u);
    ExpectFrameAt(60, 70, RGB(0x40, 0x50, 0x60));
    // The old place must be background again; ExpectFrameAt has already run the pending paints.
    EXPECT_EQ(PixelAt(control_->Window(), 20, 30), GetSysColor(COLOR_WINDOW));
}

TEST_F(DisplayRemote, LaterFramesReplaceTheFirst) {
    const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
    RemoteArguments first;
    first.frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(Remote(first).fnRetCode, 0);

    // Masked for the same channel, since the key set by the first message stays in use for later
    // frames.
    const std::wstring next = FrameText(channel, RGB(0x70, 0x80, 0x90));
    const Answer answer = SubmitFrame(41, L"{20,30}", &next);
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, 0);
    ExpectFrameAt(20, 30, RGB(0x70, 0x80, 0x90));
    EXPECT_EQ(Repaint().fnRetCode, 0);
}

// A frame's text is the largest thing a submission holds, and it holds it
// once: the bytes are decoded over it, not beside it.
TEST_F(DisplayRemote, ASubmittedFrameHoldsItsTextOnce) {
    const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
    RemoteArguments first;
    first.frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(Remote(first).fnRetCode, 0);
    ZorSimDisplay::RemoteFrame large;
    large.width = 74;
    large.height = 1990;
    large.pixels.assign(size_t{large.width} * large.height, 0x708090);
    const std::wstring text =
        Base64Of(ZorSimDisplay::EncodeRemoteFrame(large, ZorSimDisplay::StreamKeyFor(channel.data(), channel.size())));
    ASSERT_LE(text.size(), 600000u);
    const UniqueBstr position(SysAllocString(L"{20,30}")),
        frame(SysAllocStringLen(text.c_str(), static_cast<UINT>(text.size())));
    UniqueVariant result;
    int64_t peak = 0;
    {
        const LiveBytes probe;
        ASSERT_HRESULT_SUCCEEDED((*control_)->mekSubmitFrame(41, position.get(), frame.get(), result.get()));
        peak = probe.Peak();
    }
    const Answer answer = AnswerOf(*result.get());
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, 0);
    ZorTest::PumpMessages();
    EXPECT_EQ(PixelAt(control_->Window(), 25, 35), RGB(0x70, 0x80, 0x90));
    EXPECT_LT(peak, static_cast<int64_t>(text.size() + text.size() / 4));
}

TEST_F(DisplayRemote, SubmitFrameRefusals) {
    const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
    RemoteArguments first;
    first.frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
    ASSERT_EQ(Remote(first).fnRetCode, 0);
    // A frame that would be accepted, so that each refusal comes from the one argument that is
    // wrong.
    const std::wstring good = FrameText(channel, RGB(0x70, 0x80, 0x90));
    const std::wstring empty;
    // The limit applies to the text, not to its decoded bytes: 600004 characters decode to 450003
    // bytes. The length is a multiple of 4, so it is valid as base64 and fails on size alone.
    const std::wstring tooLong(600004, L'A');
    const struct {
        const char* name;
        LONG imageId;
        const wchar_t* position;
        const std::wstring* frame;
        bool isNull;
        LONG pluginRetCode, fnRetCode;
        bool submitted;
    } cases[] = {
        {"no position", 41, nullptr, &good, true, -1, -1, false},
        {"no frame", 41, L"{20,30}", nullptr, true, -1, -1, false},
        {"a frame text over 600000 bytes", 41, L"{20,30}", &tooLong, false, 12, -1, false},
        {"a position that does not parse", 41, L"{20,30", &good, false, 0, 34, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t before = Device().frameCalls;
        const Answer answer = SubmitFrame(c.imageId, c.position, c.frame);
        EXPECT_EQ(answer.isNull, c.isNull);
        EXPECT_EQ(answer.pluginRetCode, c.pluginRetCode);
        EXPECT_EQ(answer.fnRetCode, c.fnRetCode);
        EXPECT_EQ(Device().frameCalls, before + (c.submitted ? 1 : 0));
    }
    // An empty frame answers null after taking the image id.
    EXPECT_TRUE(SubmitFrame(43, L"{20,30}", &empty).isNull);
    // The repaint now asks for image 43, which the device doesn't have, and this shows that the id
    // was taken over although no frame was sent. It comes last because it leaves the control
    // without its image 41.
    EXPECT_EQ(Repaint().fnRetCode, ZorSimDisplay::kNoSuchImage);
}

// ------------------------------------------------------------ debug lines

// Runs the sequence through to its repaint with the display simulator, then
// asks a control made while no library can be found.
ZOR_CHILD_MODE(OpensRemoteSessions) {
    // Exit codes: 2 when OLE can't start, 3 when no session opens, otherwise the number of runs
    // that answered unexpectedly.
    if (FAILED(OleInitialize(nullptr))) return 2;
    int failures = 0;
    {
        const ZorTest::HostWindow host;
        const std::vector<uint8_t> channel = ChannelFrame("abc", "0123456789", "");
        const std::wstring frame = FrameText(channel, RGB(0x10, 0x20, 0x30));
        // Sends the same message through whichever control it is given. It returns an Answer, so
        // it can't use ASSERT_ macros; a failure shows up in the codes the caller compares.
        const auto remote = [&](DisplayControl& control) {
            UniqueBstr identifier(SysAllocString(L"YWJj")), setup(SysAllocString(L"MDEyMzQ1Njc4OQ==")),
                frameText(SysAllocString(frame.c_str())), position(SysAllocString(L"{20,30}")),
                size(SysAllocString(L"{8,4}"));
            UniqueVariant result;
            control->mekProcessRemoteMekMessage(identifier.get(), 41, setup.get(), nullptr, nullptr, frameText.get(),
                                                position.get(), size.get(), result.get());
            return AnswerOf(*result.get());
        };
        DisplayControl control(host.get(), kPlace);
        control.Activate();
        if (control.Init().fnRetCode != 0 || control.EstablishSession().fnRetCode != 0) return 3;
        OutputDebugStringA("next");
        failures += remote(control).fnRetCode != 0;
        control.CloseSession();
        control.DeInit();

        // Has to be set before the second control is made, because the library is looked for on
        // construction. The first control has already closed its session by then.
        AgentTesting::ScopedSetting installFolder(L"FILELOCALE");
        installFolder.SetText(L"C:\\no-such-folder");
        DisplayControl without(host.get(), kPlace);
        OutputDebugStringA("next");
        const Answer answer = remote(without);
        // Without a library the plugin code is 10 and the function code 34; the control was
        // neither activated nor initialised, and the call still has to answer.
        failures += answer.pluginRetCode != 10 || answer.fnRetCode != 34;
    }
    OleUninitialize();
    return failures;
}

TEST_F(DisplayRemote, SequenceLinesGoToTheDebugOutputWithoutTheLogSetting) {
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("OpensRemoteSessions");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    // The first part lists the four device calls in order, one line each. The second shows that
    // missing functions don't cut the sequence short: each of the four steps writes its own line,
    // although the first has already failed.
    const std::vector<std::string> expected = {
        "next",
        "CZORPluginMEK::zorMEKRemoteMekSession calling MEKSendRecv",
        "CZORPluginMEK::zorMEKRemoteMekSession, ChannelSetupRespBuf && (ChannelSetupRespBufLen > 0) calling "
        "MEKSetStreamKey",
        "CZORPluginMEK::zorMEKRemoteMekSession, calling MEKSubmitFrame",
        "CZORPluginMEK::zorMEKRemoteMekSession, calling MEKRepaintImage",
        "next",
        "plugin mekSendRecv function not found",
        "plugin mekSetStreamKey function not found",
        "plugin mekSubmitFrame function not found",
        "plugin mekRepaintImage function not found",
    };
    EXPECT_EQ(DisplayTesting::TextsFrom(run.Texts(), "next"), expected);
}

}  // namespace
