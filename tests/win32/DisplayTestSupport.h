#pragma once
// The surroundings of a display test: the install folder naming the display
// simulator, the simulator kept loaded so that its device can be read and
// reset, and controls sited in a host window as a browser sites them.
#include <windows.h>
#include <ole2.h>
#include <wrl/client.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AgentTestSupport.h"
#include "DisplaySimulatorInterface.h"
#include "framework/Owners.h"
#include "support/ControlTestSite.h"
#include "support/DisplaySimulatorFolder.h"
#include "zorActiveX_h.h"

namespace DisplayTesting {

// What a method answered: null, or an object with its codes.
struct Answer {
    bool isNull = true;
    LONG pluginRetCode = -1;
    LONG fnRetCode = -1;
};
Answer AnswerOf(const VARIANT& result);
// A property of a result object: its integer, or -1 when it is none.
LONG IntProperty(const VARIANT& result, const wchar_t* name);
std::wstring TextProperty(const VARIANT& result, const wchar_t* name);

// One control, sited in the window given and activated in place on demand.
class DisplayControl {
public:
    // The site answers the page address of the moniker given, none without.
    DisplayControl(HWND host, const RECT& place, Microsoft::WRL::ComPtr<IMoniker> moniker = nullptr);
    ~DisplayControl();
    DisplayControl(const DisplayControl&) = delete;
    DisplayControl& operator=(const DisplayControl&) = delete;

    IzorPlugin* operator->() const { return control_.Get(); }
    void Activate();
    void Deactivate();
    // The control's own window (none before activation).
    HWND Window() const;
    // Closes and lets go of the control: its release runs.
    void Release();

    Answer Init();
    Answer EstablishSession();
    Answer CloseSession();
    Answer DeInit();
    // A PIN pad of kind 1 at {10,10}, 200 x 180, buttons 40 x 30, with the logo given (base64, size text).
    Answer CreatePad(const wchar_t* logoSize, const wchar_t* logo);

private:
    HWND host_;
    RECT place_;
    Microsoft::WRL::ComPtr<IzorPlugin> control_;
    Microsoft::WRL::ComPtr<IOleObject> object_;
    Microsoft::WRL::ComPtr<ZorTest::ControlTestSite> site_;
};

// The pad CreatePad asks for.
inline constexpr int kPadLeft = 10, kPadTop = 10, kPadWidth = 200, kPadHeight = 180;
inline constexpr COLORREF kImageColour = RGB(0x20, 0x30, 0x40);
inline constexpr COLORREF kButtonColour = RGB(0x10, 0x80, 0xF0);
inline constexpr COLORREF kFontColour = RGB(0xFF, 0xEE, 0x00);

class DisplayEnvironment : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ZorSimDisplayView Device() const;
    // control_ becomes a control sited in the host window, activated, with
    // the display initialised and a session open; CloseControl lets it go.
    void OpenControl(const RECT& place, Microsoft::WRL::ComPtr<IMoniker> moniker = nullptr);
    void CloseControl();

    std::unique_ptr<DisplayControl> control_;

    AgentTesting::ScopedSetting installFolder_{L"FILELOCALE"};
    OrvexWebAPI::UniqueModule simulator_;
    ZorSimDisplayReadFn readView_ = nullptr;
    ZorSimDisplayResetFn reset_ = nullptr;
    ZorTest::HostWindow host_;
};

// The debug lines a run wrote from the first one that is marker on.
std::vector<std::string> TextsFrom(const std::vector<std::string>& texts, const std::string& marker);

}  // namespace DisplayTesting
