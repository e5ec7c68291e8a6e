// mekCreateStdImage and mekRepaintImage against the simulated device: the
// record it is handed, the answer, the debug lines, and what the device draws
// into the control's window, again after the window was painted over or moved.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DisplayTestSupport.h"
#include "events/DisplayHooks.h"
#include "framework/Owners.h"
#include "support/ChildMode.h"

using DisplayTesting::Answer;
using DisplayTesting::DisplayControl;
using OrvexWebAPI::UniqueBstr;
using OrvexWebAPI::UniqueVariant;

namespace {

// Runs a control against a simulated display device and checks both ends: the answer a script
// gets, and what the device was handed and drew. The fixture opens a control for each test,
// CreateImage passes a set of arguments to it, and Device() gives the device's counters and last
// record, whose fields RecordWord picks out. The pixel tests read the window back after messages
// are pumped or a paint is forced. The debug-line test runs its child mode in a process of its own
// and compares the lines written there.
constexpr RECT kPlace{0, 0, 320, 240};

// Twelve bytes 1 to 12, and eleven.
constexpr wchar_t kTwelveBytes[] = L"AQIDBAUGBwgJCgsM";
constexpr wchar_t kElevenBytes[] = L"AQIDBAUGBwgJCgs=";

// An aggregate with defaults, so ImageArguments{5} changes the type alone. Null in position, size,
// logoSize or logo reaches the control as a null BSTR.
struct ImageArguments {
    LONG type = 1;
    ULONG id = 5;
    const wchar_t* position = L"{10,10}";
    const wchar_t* size = L"{200,180}";
    const wchar_t* buttonSize = L"{40,30}";
    LONG captchaLength = 0;
    const wchar_t* logoSize = nullptr;
    const wchar_t* logo = nullptr;
};

// Returns void because ASSERT_ macros need it. A failed call ends this helper but not the calling
// test, which then reads `result` as it stands. The fixed values 0x203040, 0x1080F0 and 0xFFEE00
// differ so that each can be recognised at its own record offset.
void CreateImage(DisplayControl& control, const ImageArguments& arguments, UniqueVariant& result) {
    UniqueBstr position(arguments.position ? SysAllocString(arguments.position) : nullptr),
        size(arguments.size ? SysAllocString(arguments.size) : nullptr), buttons(SysAllocString(arguments.buttonSize)),
        logoSize(arguments.logoSize ? SysAllocString(arguments.logoSize) : nullptr),
        logo(arguments.logo ? SysAllocString(arguments.logo) : nullptr);
    ASSERT_HRESULT_SUCCEEDED(control->mekCreateStdImage(
        arguments.type, arguments.id, position.get(), size.get(), 0x203040, buttons.get(), 0x1080F0, 9, 0xFFEE00,
        arguments.captchaLength, logoSize.get(), logo.get(), 0, nullptr, result.get()));
}

// Joins a little-endian field, lowest byte first: 0x70 0x11 gives 0x1170, which is 4464. `bytes`
// must be at most 4, since shifting a uint32_t by 32 or more is undefined, and the caller keeps
// offset + bytes inside lastRecord.
uint32_t RecordWord(const ZorSimDisplayView& device, size_t offset, size_t bytes) {
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) value |= static_cast<uint32_t>(device.lastRecord[offset + i]) << (8 * i);
    return value;
}

class DisplayImage : public DisplayTesting::DisplayEnvironment {
protected:
    void SetUp() override {
        DisplayEnvironment::SetUp();
        OpenControl(kPlace);
    }
    void TearDown() override {
        CloseControl();
        DisplayEnvironment::TearDown();
    }
};

// A record is 50 bytes without logo pixels; a 2 x 2 logo at three bytes a pixel adds 12 and makes
// it 62. A logo whose bytes don't match its size is left out, yet the image is still made and
// answers 0.
TEST_F(DisplayImage, TheRecordTheDeviceIsHanded) {
    const struct {
        const char* name;
        ImageArguments arguments;
        uint32_t recordLength;
        uint16_t x, y;
        uint32_t imageType, width, height, captchaLength;
    } cases[] = {
        {"pad with a 2 x 2 logo",
         {1, 5, L"{10,10}", L"{200,180}", L"{40,30}", 0, L"{2,2}", kTwelveBytes},
         62,
         10,
         10,
         1,
         200,
         180,
         0},
        {"logo one byte short",
         {1, 5, L"{10,10}", L"{200,180}", L"{40,30}", 0, L"{2,2}", kElevenBytes},
         50,
         10,
         10,
         1,
         200,
         180,
         0},
        // 3 x 34179 x 41887 wraps to 23 in 32 bits.
        {"logo whose size wraps in 32 bits",
         {1, 5, L"{10,10}", L"{200,180}", L"{40,30}", 0, L"{34179,41887}", L"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="},
         50,
         10,
         10,
         1,
         200,
         180,
         0},
        {"no position, captcha of kind 259", {259, 5, nullptr, L"{300,120}", L"{20,20}", 6}, 50, 0, 0, 3, 300, 120, 6},
        {"negative captcha length, huge width",
         {3, 5, L"{1,2}", L"{70000,5}", L"{20,20}", -1},
         50,
         1,
         2,
         3,
         4464,
         5,
         255},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UniqueVariant result;
        CreateImage(*control_, c.arguments, result);
        const Answer answer = DisplayTesting::AnswerOf(*result.get());
        EXPECT_EQ(answer.pluginRetCode, 0);
        EXPECT_EQ(answer.fnRetCode, 0);
        EXPECT_EQ(DisplayTesting::IntProperty(*result.get(), L"ImageId"), 5);
        const ZorSimDisplayView device = Device();
        EXPECT_EQ(device.lastRecordLength, c.recordLength);
        EXPECT_EQ(device.lastPosition[0], c.x);
        EXPECT_EQ(device.lastPosition[1], c.y);
        // One byte of the type reaches the record: 259 is 0x103, which leaves 3.
        EXPECT_EQ(RecordWord(device, 1, 1), c.imageType);
        EXPECT_EQ(RecordWord(device, 6, 4), 5u);
        // Sizes are cut to 16 bits: 70000 - 65536 = 4464.
        EXPECT_EQ(RecordWord(device, 10, 2), c.width);
        EXPECT_EQ(RecordWord(device, 12, 2), c.height);
        // A single byte as well, so -1 reads back as 255.
        EXPECT_EQ(RecordWord(device, 21, 1), c.captchaLength);
        EXPECT_EQ(RecordWord(device, 22, 4), 0x203040u);
        EXPECT_EQ(RecordWord(device, 34, 4), 0x1080F0u);
        EXPECT_EQ(RecordWord(device, 42, 4), 0xFFEE00u);
        if (c.recordLength == 62) {
            for (int i = 0; i < 12; ++i) EXPECT_EQ(device.lastRecord[50 + i], i + 1);
        }
        if (c.arguments.logoSize != nullptr) {
            // The sizes stay as given, with or without pixels.
            EXPECT_NE(RecordWord(device, 46, 2), 0u);
            EXPECT_NE(RecordWord(device, 48, 2), 0u);
        }
    }
}

// A refusal by the device is no plugin failure: the plugin code stays 0, the function code carries
// the device's status and ImageId is -1. No mouse hook is left behind, and the repaint that
// follows answers 34.
TEST_F(DisplayImage, ARefusedImageAnswersTheStatusAndNoImage) {
    UniqueVariant result;
    CreateImage(*control_, ImageArguments{5}, result);
    const Answer answer = DisplayTesting::AnswerOf(*result.get());
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, ZorSimDisplay::kUnsupportedImageKind);
    EXPECT_EQ(DisplayTesting::IntProperty(*result.get(), L"ImageId"), -1);
    EXPECT_EQ(OrvexWebAPI::DisplayHooks::Handles().mouse, nullptr);
    UniqueVariant repaint;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(repaint.get()));
    const Answer repainted = DisplayTesting::AnswerOf(*repaint.get());
    EXPECT_EQ(repainted.pluginRetCode, 0);
    EXPECT_EQ(repainted.fnRetCode, 34);
}

// Follows the draw counter through the life of an image. A repaint answers 34 before the pad is
// made and again once the session is closed; the early one leaves the counter where it was.
TEST_F(DisplayImage, RepaintCallsTheDeviceOnlyWhileAnImageIsUp) {
    const uint32_t before = Device().draws;
    UniqueVariant early;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(early.get()));
    EXPECT_EQ(DisplayTesting::AnswerOf(*early.get()).fnRetCode, 34);
    EXPECT_EQ(Device().draws, before);

    ASSERT_EQ(control_->CreatePad(L"", L"").fnRetCode, 0);
    // Drawn when made, and again by the repaint that answers.
    EXPECT_EQ(Device().draws, before + 2);
    EXPECT_NE(OrvexWebAPI::DisplayHooks::Handles().mouse, nullptr);
    UniqueVariant again;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(again.get()));
    const Answer answer = DisplayTesting::AnswerOf(*again.get());
    EXPECT_EQ(answer.pluginRetCode, 0);
    EXPECT_EQ(answer.fnRetCode, 0);
    EXPECT_EQ(Device().draws, before + 3);

    ASSERT_EQ(control_->CloseSession().fnRetCode, 0);
    UniqueVariant closed;
    ASSERT_HRESULT_SUCCEEDED((*control_)->mekRepaintImage(closed.get()));
    EXPECT_EQ(DisplayTesting::AnswerOf(*closed.get()).fnRetCode, 34);
}

// ------------------------------------------------------------ pixels

COLORREF PixelAt(HWND window, int x, int y) {
    // Takes client coordinates. GetPixel gives CLR_INVALID for a point outside the clipping
    // region, so a covered point fails the comparison instead of matching by chance.
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return colour;
}

struct PixelCheck {
    const char* what;
    int x, y;
    COLORREF colour;
};

// The pad at {10,10} with a 2 x 2 logo: buttons from y 10 + 2 + 4, 40 x 30,
// 4 apart; "8" is in the third row, middle column, "0" alone in the fourth.
std::vector<PixelCheck> PadPixels() {
    // For the pad at {10,10} left is 14 and top 16. A cell steps by button plus gap, 44 across and
    // 34 down, so cell(1, 2) is {58,84} and the centre of that button, 20 and 15 further in, is
    // {78,99}. The centre has the font colour for 8 but the button colour for 0, so the two checks
    // tell drawn digits from blank or filled buttons.
    const int left = DisplayTesting::kPadLeft + 4, top = DisplayTesting::kPadTop + 2 + 4;
    const auto cell = [&](int column, int row) { return POINT{left + column * 44, top + row * 34}; };
    const POINT eight = cell(1, 2), zero = cell(1, 3), one = cell(0, 0);
    return {
        {"logo pixel 0", 10, 10, RGB(1, 2, 3)},
        {"logo pixel 1", 11, 10, RGB(4, 5, 6)},
        {"logo pixel 2", 10, 11, RGB(7, 8, 9)},
        {"logo pixel 3", 11, 11, RGB(10, 11, 12)},
        {"image beside the logo", 30, 11, DisplayTesting::kImageColour},
        {"corner of button 1", one.x + 1, one.y + 1, DisplayTesting::kButtonColour},
        {"middle segment of 8", eight.x + 20, eight.y + 15, DisplayTesting::kFontColour},
        {"middle of 0", zero.x + 20, zero.y + 15, DisplayTesting::kButtonColour},
        {"between buttons", one.x + 42, one.y + 15, DisplayTesting::kImageColour},
    };
}

void ExpectPixels(HWND window, const std::vector<PixelCheck>& checks, int dx = 0, int dy = 0) {
    for (const PixelCheck& check : checks) {
        SCOPED_TRACE(check.what);
        EXPECT_EQ(PixelAt(window, check.x + dx, check.y + dy), check.colour);
    }
}

TEST_F(DisplayImage, ThePadIsDrawnAndDrawnAgainAfterThePageCoversIt) {
    ASSERT_EQ(control_->CreatePad(L"{2,2}", kTwelveBytes).fnRetCode, 0);
    const HWND window = control_->Window();
    ASSERT_NE(window, nullptr);
    ZorTest::PumpMessages();
    ExpectPixels(window, PadPixels());
    const ZorSimDisplayView device = Device();
    // Fatal, because index 7 is read next; it holds button 8, at x 10 + 4 + 44 = 58.
    ASSERT_EQ(device.lastButtonCount, 10u);
    EXPECT_EQ(device.lastButtons[7][0], 8);
    EXPECT_EQ(device.lastButtons[7][1], DisplayTesting::kPadLeft + 4 + 44);

    // Something painted over the control, then the window asked to paint.
    const HDC dc = GetDC(window);
    const RECT all{0, 0, 320, 240};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    // Proves that the cover took effect; otherwise the last check could pass on the first drawing.
    ASSERT_EQ(PixelAt(window, 10, 10), RGB(0, 0, 0));
    // Marks the whole client area, after which UpdateWindow sends WM_PAINT directly, past the
    // queue, so the pixels can be read without pumping.
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    ExpectPixels(window, PadPixels());
}

TEST_F(DisplayImage, MovingTheControlRepaintsTheImage) {
    ASSERT_EQ(control_->CreatePad(L"{2,2}", kTwelveBytes).fnRetCode, 0);
    const HWND window = control_->Window();
    ZorTest::PumpMessages();
    const uint32_t draws = Device().draws;
    const HDC dc = GetDC(window);
    const RECT all{0, 0, 320, 240};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(window, dc);
    // SWP_NOREDRAW stops the system from repainting for the move, so the new draw has to come from
    // the control's own handling of it. SWP_NOSIZE makes the two zeros ignored. Client coordinates
    // don't shift with the window, so the same pixel list applies.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 20, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW));
    EXPECT_GT(Device().draws, draws);
    ExpectPixels(window, PadPixels());
}

TEST_F(DisplayImage, ClosingTheSessionTakesTheImageAway) {
    ASSERT_EQ(control_->CreatePad(L"{2,2}", kTwelveBytes).fnRetCode, 0);
    const HWND window = control_->Window();
    ZorTest::PumpMessages();
    ASSERT_EQ(PixelAt(window, 10, 10), RGB(1, 2, 3));
    ASSERT_EQ(control_->CloseSession().fnRetCode, 0);
    ZorTest::PumpMessages();
    UpdateWindow(window);
    EXPECT_EQ(PixelAt(window, 10, 10), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(Device().shownImages, 0u);
}

// ------------------------------------------------------------ debug lines

ZOR_CHILD_MODE(CreatesImagesWithLogos) {
    // Exit codes: 2 when OLE can't start, 3 when no session opens, otherwise the number of images
    // that answered an error.
    if (FAILED(OleInitialize(nullptr))) return 2;
    int failures = 0;
    {
        // The inner scope destroys the control and then its host before OleUninitialize, which
        // must come after COM objects are released.
        const ZorTest::HostWindow host;
        DisplayControl control(host.get(), kPlace);
        control.Activate();
        if (control.Init().fnRetCode != 0 || control.EstablishSession().fnRetCode != 0) return 3;
        for (const wchar_t* logo : {kElevenBytes, kTwelveBytes}) {
            OutputDebugStringA("next");
            UniqueVariant result;
            ImageArguments arguments;
            arguments.logoSize = L"{2,2}";
            arguments.logo = logo;
            CreateImage(control, arguments, result);
            failures += DisplayTesting::AnswerOf(*result.get()).fnRetCode != 0;
        }
        control.CloseSession();
        control.DeInit();
    }
    OleUninitialize();
    return failures;
}

TEST_F(DisplayImage, LogoLinesGoToTheDebugOutputWithoutTheLogSetting) {
    const ZorTest::DebugCapture run = ZorTest::CaptureChildMode("CreatesImagesWithLogos");
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.exitCode, 0u);
    // Both logos report 16, the length of either base64 text, so that length can't tell them
    // apart; the decoded bytes do, 11 against the 12 needed. Comparing whole lists also catches an
    // extra or reordered line.
    const std::vector<std::string> expected = {
        "next", "logo buffer len 16", "CreateStad : Invalid logo length provided",
        "next", "logo buffer len 16", "Copying logo buffer 12",
    };
    EXPECT_EQ(DisplayTesting::TextsFrom(run.Texts(), "next"), expected);
}

}  // namespace
